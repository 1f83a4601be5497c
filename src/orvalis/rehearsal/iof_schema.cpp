// Finding the IOF XML 3.0 schema.
#include "orvalis/rehearsal/iof_schema.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace orv::rehearsal {

namespace {

// The target-namespace attribute, looked for as literal text.
constexpr const char* kIofNamespace = "targetNamespace=\"http://www.orienteering.org/datastandard/3.0\"";

// Only the first 4096 bytes are read, so the attribute must appear there. A file that cannot be
// read gives an empty head and false.
bool IsIofSchema(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return head.find(kIofNamespace) != std::string::npos;
}

}  // namespace

std::vector<std::string> IofSchemaCandidates(const std::string& binDir, const std::string& workingDir) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    // Paths are normalised before the duplicate check, so a folder reached from both starts is
    // listed once, at its first position.
    auto add = [&](const fs::path& p) {
        const std::string s = p.lexically_normal().string();
        if (seen.insert(s).second) out.push_back(s);
    };
    if (!binDir.empty()) {
        add(fs::path(binDir) / "share" / "iof" / "IOF.xsd");
        add(fs::path(binDir) / "share" / "iof" / "v3" / "IOF.xsd");
    }
    // Walks up from each start to the file-system root, adding shared/iof/v3/IOF.xsd at every
    // level. binDir's ancestors come before workingDir's, and an empty start is skipped.
    for (const std::string& start : {binDir, workingDir}) {
        if (start.empty()) continue;
        std::error_code ec;
        fs::path dir = fs::absolute(start, ec).lexically_normal();
        for (;;) {
            add(dir / "shared" / "iof" / "v3" / "IOF.xsd");
            // At the root parent_path() equals the path itself, which ends the walk.
            if (!dir.has_parent_path() || dir.parent_path() == dir) break;
            dir = dir.parent_path();
        }
    }
    return out;
}

std::string FindIofSchema(const std::string& binDir, const std::string& workingDir) {
    for (const std::string& candidate : IofSchemaCandidates(binDir, workingDir))
        if (IsIofSchema(candidate)) return candidate;
    return "";
}

}  // namespace orv::rehearsal
