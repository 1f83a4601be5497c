// Tessil's program directory (its settings folder): chosen as the window chooses it, created,
// and seeded with the shipped ticket layouts, the A5 settings and the sounds it does not have yet,
// so the window and the command line find the same layouts by name.
#pragma once
#include <optional>
#include <string>

namespace orv {

// "share/tessil" beside the running program.
std::string ShippedStationShare();

// Copies the files of share that dir does not have yet; returns how many were copied.
int SeedStationDir(const std::string& share, const std::string& dir);

// The given folder, or the settings folder the window would use; created and seeded.
// Throws std::runtime_error when it cannot be created.
std::string OpenStationDir(const std::optional<std::string>& given);

}  // namespace orv
