/*
 * Cuts protocol lines into a letter and its argument, and cuts field lists at each ';' with a
 * limit on the number of fields.
 */
#include "common/line_split.h"

namespace orv {

bool SplitCommandLine(std::string_view line, CommandLine& out) {
    // Example: "P 12" gives letter 'P' and argument "12", while "P" and "P12" fail.
    if (line.size() < 3 || line[1] != ' ') {
        out.letter = '.';
        out.argument.clear();
        return false;
    }
    out.letter = line[0];
    out.argument.assign(line.substr(2));
    return true;
}

bool SplitFields(std::string_view text, std::vector<std::string>& out, size_t maxFields) {
    out.clear();
    // An empty text gives zero fields, not one empty field.
    if (text.empty()) return true;
    size_t start = 0;
    while (true) {
        const size_t sep = text.find(';', start);
        if (sep == std::string_view::npos) {
            if (start < text.size()) {
                // Example: "a;;b;" gives "a", "" and "b", and the trailing ';' adds nothing.
                if (out.size() >= maxFields) return false;
                out.emplace_back(text.substr(start));
            }
            return true;
        }
        if (out.size() >= maxFields) return false;
        out.emplace_back(text.substr(start, sep - start));
        start = sep + 1;
    }
}

}  // namespace orv
