// Making stored texts safe as reply fields.
#include "orvalis/server/reply_field.h"

#include "common/control_chars.h"

namespace orv {

std::string ReplyField(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    for (size_t i = 0; i < stored.size();) {
        if (const size_t control = ControlCharacterAt(stored, i)) {
            out += ' ';  // one blank for each control character, C1 ones (two bytes) included
            i += control;
            continue;
        }
        out += stored[i] == ';' ? ',' : stored[i];
        ++i;
    }
    return out;
}

}  // namespace orv
