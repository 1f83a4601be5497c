// The ticket layouts offered to the operator: "-- A4 --", "-- A5 spets --", then every "*.spd" file of the
// program directory in name order; a file named "APrint*" drives a raw printer.
#pragma once
#include <string>
#include <vector>

namespace orv {

enum class LayoutKind { A4, A5, Driver, Raw };

struct LayoutChoice {
    std::string text;  // what the list shows: "-- A4 --", "-- A5 spets --" or the file name
    std::string path;  // the layout file (empty for A4 and A5)
    LayoutKind kind = LayoutKind::A4;
};

std::vector<LayoutChoice> ListLayouts(const std::string& programDir);

// A layout given by name on a command line: "A4", "A5", or a file (path, or name in programDir).
// Throws std::runtime_error naming the layout when a file is not found.
LayoutChoice LayoutByName(const std::string& name, const std::string& programDir);

}  // namespace orv
