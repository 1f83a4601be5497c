// The static files of the web service: a request path mapped to a file inside the document
// folder ("localweb"), never outside it (no "..", no link that leads out), the default
// document "index.html" for a folder, and the content type by file extension.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

inline constexpr const char* kDefaultDocument = "index.html";

// The file for the request path (the part of the address before "?", still percent-encoded),
// nullopt when there is none inside root. A folder gives its "index.html".
std::optional<std::string> ResolveStaticFile(const std::string& root, std::string_view requestPath);

// The request path with "/" added when it names a folder inside root without ending in "/"
// (the relative links of the folder's index.html need it); nullopt otherwise.
std::optional<std::string> FolderAddress(const std::string& root, std::string_view requestPath);

// "text/html; charset=utf-8", "application/javascript", ... ; "application/octet-stream"
// for an unknown extension.
std::string ContentTypeFor(std::string_view fileName);

}  // namespace orv
