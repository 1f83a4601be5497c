// Layout list from the program directory.
#include "tessil/print/layout_list.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "tessil/print/layout_file.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// Shows the bare file name but keeps the full path for loading; the kind is decided by the name
// prefix.
LayoutChoice FileChoice(const fs::path& p) {
    const std::string name = p.filename().string();
    return {name, p.string(), IsRawLayoutName(name) ? LayoutKind::Raw : LayoutKind::Driver};
}

}  // namespace

std::vector<LayoutChoice> ListLayouts(const std::string& programDir) {
    // The two built-in layouts always come first, even when the directory cannot be read.
    std::vector<LayoutChoice> out = {{"-- A4 --", "", LayoutKind::A4}, {"-- A5 spets --", "", LayoutKind::A5}};
    std::vector<fs::path> files;
    std::error_code ec;
    // A directory error ends the scan quietly, so the list then holds only what was found so far.
    // Only regular files whose extension is exactly ".spd" are kept.
    for (fs::directory_iterator it(programDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".spd" && it->is_regular_file(ec)) files.push_back(it->path());
    }
    // Sorting by path gives a stable alphabetical order, since directory iteration order is
    // unspecified.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) out.push_back(FileChoice(p));
    return out;
}

LayoutChoice LayoutByName(const std::string& name, const std::string& programDir) {
    if (name == "A4" || name == "a4") return {"-- A4 --", "", LayoutKind::A4};
    if (name == "A5" || name == "a5") return {"-- A5 spets --", "", LayoutKind::A5};
    std::error_code ec;
    // The name is tried as given first, which may be an absolute path or one relative to the
    // working directory, and only then inside programDir.
    for (const fs::path& p : {fs::path(name), fs::path(programDir) / name}) {
        if (fs::is_regular_file(p, ec)) return FileChoice(p);
    }
    throw std::runtime_error(std::string(kLayoutMissing) + ": " + name);
}

}  // namespace orv
