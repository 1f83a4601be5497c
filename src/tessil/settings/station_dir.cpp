// Choosing, creating and seeding Tessil's program directory.
#include "tessil/settings/station_dir.h"

#include <filesystem>
#include <stdexcept>

#include "tessil/settings/station_settings.h"

namespace orv {

namespace fs = std::filesystem;

// The path is read from the /proc/self/exe link. If that fails, the relative "share/tessil" is
// returned, which then resolves against the working directory. For example, /opt/tessil/tessil
// gives /opt/tessil/share/tessil.
std::string ShippedStationShare() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "share/tessil";
    return (exe.parent_path() / "share" / "tessil").string();
}

// Only regular files at the top level are copied. skip_existing keeps files already in dir, so
// user edits survive. A failed copy is skipped, and an unreadable or missing share ends the loop,
// returning what was copied so far, possibly 0.
int SeedStationDir(const std::string& share, const std::string& dir) {
    int copied = 0;
    std::error_code ec;
    for (fs::directory_iterator it(share, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::error_code copyError;
        if (fs::copy_file(it->path(), fs::path(dir) / it->path().filename(), fs::copy_options::skip_existing, copyError))
            ++copied;
    }
    return copied;
}

// Only a folder that cannot be created throws. Seeding runs on every open, and its count and
// failures are ignored.
std::string OpenStationDir(const std::optional<std::string>& given) {
    const std::string dir = given ? *given : ChooseSettingsDir(ProcessSettingsDirInputs());
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) throw std::runtime_error("Cannot create the settings folder " + dir);
    SeedStationDir(ShippedStationShare(), dir);
    return dir;
}

}  // namespace orv
