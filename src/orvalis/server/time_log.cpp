// Reading, moving aside and writing of the manual entry log.
#include "orvalis/server/time_log.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/replace_file.h"
#include "common/utf8.h"

namespace orv {
namespace fs = std::filesystem;

std::string TimeLog::PathFor(const std::string& eventDir, int race) {
    // The race number prefixes the file name: race 2 in directory "ev" gives "ev/2timelog.txt".
    return (fs::path(eventDir) / (std::to_string(race) + "timelog.txt")).string();
}

TimeLog::TimeLog(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    // No file yet: the log starts empty and without a notice.
    if (!fs::exists(path_, ec)) return;
    const auto size = fs::file_size(path_, ec);
    std::string text;
    // A size that cannot be read counts the same as an oversized file and sends the file aside.
    bool usable = !ec && size <= kTimeLogMaxBytes;
    if (usable) {
        std::ifstream in(path_, std::ios::binary);
        if (!in) throw TimeLogError("Cannot read the entry log " + path_);
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
        // A NUL byte marks the content as binary.
        usable = text.find('\0') == std::string::npos;
    }
    if (!usable) {
        std::string aside;
        // Takes the first of "<path>.1.bak" up to "<path>.999.bak" that does not exist yet.
        for (int n = 1; n < 1000; ++n) {
            aside = path_ + "." + std::to_string(n) + ".bak";
            if (!fs::exists(aside, ec)) break;
        }
        fs::rename(path_, aside, ec);
        if (ec) throw TimeLogError("The entry log " + path_ + " is not a text log and cannot be moved aside: " + ec.message());
        notice_ = "The entry log " + path_ + " was not a text log (binary or larger than " +
                  std::to_string(kTimeLogMaxBytes / (1024 * 1024)) + " MB); it was kept as " + aside +
                  " and a new log was started.";
        return;
    }
    // Text that is not valid UTF-8 is read as Latin-1 and converted.
    if (!IsValidUtf8(text)) text = Latin1ToUtf8(text);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Drops the CR of CR LF line ends so both line-end styles load alike.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
    }
    // A file that ends with a line end has no empty last line.
}

void TimeLog::Add(const std::string& line) {
    // The line is stored before Save, so a failed write still keeps it in memory for the next
    // write.
    lines_.insert(lines_.begin(), line);
    Save();
}

void TimeLog::Save() const {
    std::string text;
    for (const std::string& l : lines_) {
        text += l;
        // Every line, the last one included, ends with CR LF.
        text += "\r\n";
    }
    try {
        ReplaceFile(path_, text);
    } catch (const FileWriteError& e) {
        // Write failures reach callers as TimeLogError with the same message.
        throw TimeLogError(e.what());
    }
}

}  // namespace orv
