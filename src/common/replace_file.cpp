// Temporary file and rename.
#include "common/replace_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace orv {

namespace {

// Removes the temporary file, ignoring any error, before throwing, so a failed replace leaves the
// old file in place.
[[noreturn]] void Fail(const std::string& path, const std::string& temp, const std::string& reason) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw FileWriteError("Cannot write " + path + ": " + reason);
}

}  // namespace

void ReplaceFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    // The temporary file sits next to the target, so the rename stays within one directory.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) Fail(path, temp, std::strerror(errno));
        try {
            write(out);
        } catch (...) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw;
        }
        // Flushing and then checking catches write errors while the temporary file can still be
        // dropped; the stream closes at the end of the block, before the rename.
        out.flush();
        if (!out) Fail(path, temp, std::strerror(errno));
    }
    std::error_code ec;
    // The rename replaces an existing file at path in a single step.
    std::filesystem::rename(temp, path, ec);
    if (ec) Fail(path, temp, ec.message());
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    ReplaceFile(path, [&](std::ostream& out) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); });
}

}  // namespace orv
