// Report folders and the style sheet copies.
#include "orvalis/results/report_settings.h"

#include <filesystem>

#include "orvalis/results/html_page.h"
#include "orvalis/results/result_record.h"

namespace orv {

std::string ReportSettings::CountryName(const std::string& code) const {
    auto it = countries.find(code);
    return it == countries.end() ? std::string() : it->second;
}

std::string ReportPlace::ResultsDir() const { return PathJoin(eventDir, "results"); }
std::string ReportPlace::WebDir() const { return PathJoin(eventDir, "web"); }

void ReportPlace::EnsureFolder(const std::string& dir) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return;
    fs::create_directories(dir, ec);
    if (ec) throw ResultsError("Cannot create folder " + dir + ": " + ec.message());
    for (const char* sheet : {"style.css", "style_p.css"}) {
        const fs::path from = fs::path(PathJoin(PathJoin(programDir, "common"), sheet));
        const fs::path to = fs::path(dir) / sheet;
        if (!fs::exists(to, ec)) fs::copy_file(from, to, ec);  // a failed copy is ignored
    }
}

}  // namespace orv
