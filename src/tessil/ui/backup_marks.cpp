// Check-mark rules of the backup dialog.
#include "tessil/ui/backup_marks.h"

#include <sstream>

namespace orv {

// Entries that do not contain the filter keep their old mark. marks is first resized to the entry
// count, padding with unchecked. Example: filter "12" over "120", "7" checks the first and leaves
// the second as it was.
std::vector<bool> MarkEntries(const std::vector<std::string>& entries, std::vector<bool> marks, const std::string& filter) {
    marks.resize(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (filter.empty()) marks[i] = false;
        else if (entries[i].find(filter) != std::string::npos) marks[i] = true;
    }
    return marks;
}

std::vector<bool> InvertMarks(std::vector<bool> marks) {
    marks.flip();
    return marks;
}

std::string BackupLineCard(const std::string& line) {
    std::istringstream in(line);
    std::string field;
    in >> field;
    // The first extraction skips field 0, so "3 2045 x" yields "2045" and "3" alone yields empty.
    if (!(in >> field)) return {};
    return field;
}

}  // namespace orv
