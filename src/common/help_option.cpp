// The usage request of a command line.
#include "common/help_option.h"

#include <string_view>

namespace orv {

bool HelpAsked(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

}  // namespace orv
