// Results folder preparation, races answer.
#include "orvalis/shell/event_start.h"

#include <filesystem>
#include <stdexcept>

#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_dir.h"

namespace fs = std::filesystem;

namespace orv {
std::string PrepareResultsDir(const std::string& eventDir, const std::string& programDir) {
    const fs::path results = fs::path(eventDir) / "results";
    std::error_code ec;
    // The error of create_directories is ignored; the is_directory test below decides.
    fs::create_directories(results, ec);
    if (!fs::is_directory(results, ec)) throw std::runtime_error("Cannot create " + results.string());
    CopyStyleSheets(results.string(), programDir);
    // Returned with a trailing "/" so file names can be appended directly.
    return WithTrailingSlash(results.string());
}

std::optional<int> ParseDaysAnswer(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // At most four digits, so the largest accepted answer is 9999 and the sum cannot overflow.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    // "0" and "000" parse but are refused, as a race count must be at least 1.
    if (n < 1) return std::nullopt;
    return n;
}

std::string WithTrailingSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

StartResult PrepareEventStart(const StartInputs& in) {
    StartResult result;
    EventPaths paths;
    paths.programDir = WithTrailingSlash(in.programDir);
    std::string eventDir;
    if (in.eventDir) {
        eventDir = *in.eventDir;
    } else {
        // Without a start dialog this counts as a cancel, and the program ends quietly.
        const auto chosen = in.askEventDir ? in.askEventDir(LastEventDir(paths.programDir)) : std::nullopt;
        if (!chosen) return result;  // not ready: the program ends quietly
        eventDir = *chosen;
    }
    std::error_code ec;
    if (eventDir.empty() || !fs::is_directory(eventDir, ec)) {
        result.error = "Event directory is missing" + (eventDir.empty() ? std::string() : ": " + eventDir);
        return result;
    }
    // Made absolute and normalized; trailing slashes are then removed, keeping a lone "/", before
    // the path is stored as the last event directory.
    eventDir = fs::absolute(eventDir, ec).lexically_normal().string();
    while (eventDir.size() > 1 && eventDir.back() == '/') eventDir.pop_back();
    StoreLastEventDir(paths.programDir, eventDir);
    paths.eventDir = WithTrailingSlash(eventDir);
    paths.tempDir = WithTrailingSlash(paths.programDir + "temp");
    // A temp folder that cannot be created does not stop the start here.
    fs::create_directories(paths.tempDir, ec);
    paths.resultsDir = PrepareResultsDir(paths.eventDir, paths.programDir);

    EventSettings event = EventSettings::Load(paths.eventDir);
    // Asks until a valid count arrives: an unparseable answer asks again, a cancel returns with no
    // paths and no error, and a valid count is saved at once.
    while (event.days <= 0) {
        const auto answer = in.askDays ? in.askDays() : std::nullopt;
        if (!answer) return result;
        if (const auto days = ParseDaysAnswer(*answer)) {
            event.days = *days;
            event.SaveRaces(paths.eventDir);
        }
    }
    paths.days = event.days;
    // Clamps the stored race to 1..days: ActiveDay 5 with 3 days gives 3, and ActiveDay 0 gives 1.
    paths.activeDay = std::max(1, std::min(event.activeDay, event.days));
    result.paths = paths;
    return result;
}

}  // namespace orv
