// Request path to file, with the containment checks, and content types.
#include "orvalis/web/static_files.h"

#include <filesystem>

#include "common/text_case.h"
#include "orvalis/web/query_text.h"

namespace orv {
namespace fs = std::filesystem;

// All checks run on the decoded text, so an encoded "%2e%2e" segment is caught as "..".
std::optional<std::string> ResolveStaticFile(const std::string& root, std::string_view requestPath) {
    const std::string path = PercentDecode(requestPath, false);
    if (path.empty() || path[0] != '/') return std::nullopt;
    // A NUL could cut the name short in the file system, and a backslash could act as a separator,
    // so either rejects the request.
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return std::nullopt;
    // No segment may climb: "..", and nothing the file system could read as one.
    size_t start = 1;
    // The condition `<=` also visits the empty segment after a trailing '/'; for example,
    // "/a/../b" yields "a", "..", "b" and is refused at "..". Empty segments from "//" pass.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view seg = std::string_view(path).substr(start, end - start);
        if (seg == ".." || seg == ".") return std::nullopt;
        start = end + 1;
    }
    std::error_code ec;
    // The root is resolved once so that the prefix test below compares two canonical paths; a root
    // that does not exist gives nullopt.
    const fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    fs::path file = base / fs::path(path.substr(1));
    // A folder is served through its default document, and canonical then fails if that file is
    // missing.
    if (fs::is_directory(file, ec)) file /= kDefaultDocument;
    const fs::path real = fs::canonical(file, ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
    // A link inside the folder may point anywhere: the real path must still lie below root.
    const std::string b = base.string(), r = real.string();
    // The real path must be longer than the root, start with it, and continue with '/'; for root
    // "/srv/web", this refuses "/srv/web2/x" and the root itself.
    if (r.size() <= b.size() || r.compare(0, b.size(), b) != 0 || r[b.size()] != '/') return std::nullopt;
    return r;
}

// Only a path without a trailing slash qualifies, and only when the path with "/" added resolves,
// meaning the folder inside root has its index.html.
std::optional<std::string> FolderAddress(const std::string& root, std::string_view requestPath) {
    if (requestPath.empty() || requestPath.back() == '/') return std::nullopt;
    std::string withSlash = std::string(requestPath) + "/";
    if (!ResolveStaticFile(root, withSlash)) return std::nullopt;
    return withSlash;
}

// The extension runs from the last dot and is compared without case: "Logo.PNG" gives image/png,
// while "a.tar.gz" and "dir.v2/file" fall to application/octet-stream.
std::string ContentTypeFor(std::string_view fileName) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"}, {".htm", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},   {".js", "application/javascript; charset=utf-8"},
        {".json", "application/json"},         {".txt", "text/plain; charset=utf-8"},
        {".xml", "application/xml"},           {".png", "image/png"},
        {".gif", "image/gif"},                 {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},               {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},              {".webmanifest", "application/manifest+json"},
    };
    const size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string_view ext = fileName.substr(dot);
        for (const auto& [e, type] : types)
            if (EqualsNoCase(ext, e)) return type;
    }
    return "application/octet-stream";
}

}  // namespace orv
