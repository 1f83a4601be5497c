// A stored text as one field of a reply line. Whatever a row holds (an older database may
// hold names with line breaks or a ";"), the field can neither end the line nor shift the
// fields after it: every control character (CR, LF, NUL, tab, ...) becomes a blank and the
// field separator ";" becomes ",". Every place a stored text goes into a reply uses this.
#pragma once
#include <string>
#include <string_view>

namespace orv {

std::string ReplyField(std::string_view stored);

}  // namespace orv
