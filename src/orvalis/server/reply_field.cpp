// Making stored texts safe as reply fields.
#include "orvalis/server/reply_field.h"

#include "common/control_chars.h"

namespace orv {

std::string ReplyField(std::string_view stored) {
    std::string out(stored);
    for (char& c : out)
        if (c == ';') c = ',';
    // Control characters, C1 ones (two bytes in UTF-8) included, become one blank each.
    for (auto at = FindControlCharacter(out); at; at = FindControlCharacter(out)) {
        const bool twoBytes = static_cast<unsigned char>(out[*at]) == 0xC2;
        out.replace(*at, twoBytes ? 2 : 1, " ");
    }
    return out;
}

}  // namespace orv
