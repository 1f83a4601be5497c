// Texts of the SPORTident station operating modes, indexed by the mode byte 1..13.
#pragma once
#include <array>
#include <string_view>

namespace orv {

// StationModeNames[mode] for mode 1..13; index 0 is unused and empty.
inline constexpr std::array<std::string_view, 14> StationModeNames = {
    "",        "--",    "KP",       "Start", "Finish", "Tessil",      "Clear",
    "ClearAll", "",     "",         "Check", "Print",  "Start triger", "Finish triger",
};

// The mode's text, or an empty text for a mode outside 1..13.
constexpr std::string_view StationModeName(int mode) {
    return mode >= 1 && mode <= 13 ? StationModeNames[static_cast<size_t>(mode)] : std::string_view{};
}

}  // namespace orv
