// Whether a program's command line asks for its usage text ("--help" or "-h" anywhere), so
// that a window program can answer before it needs a display.
#pragma once

namespace orv {

bool HelpAsked(int argc, const char* const* argv);

}  // namespace orv
