// Report folders and the style sheet copies.
#include "orvalis/results/report_settings.h"

#include <filesystem>

#include "orvalis/results/html_page.h"
#include "orvalis/results/result_record.h"
#include "orvalis/shell/program_dir.h"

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
    fs::create_directories(dir, ec);
    if (ec) throw ResultsError("Cannot create folder " + dir + ": " + ec.message());
    try {
        CopyStyleSheets(dir, programDir);  // also into a folder an earlier run left without them
    } catch (const std::runtime_error& e) {
        throw ResultsError(e.what());
    }
}

}  // namespace orv
