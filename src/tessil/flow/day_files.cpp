// Day file names, the raw backup line and the appending of day files.
#include "tessil/flow/day_files.h"

#include <filesystem>
#include <stdexcept>

#include "common/printf_text.h"
#include "common/replace_file.h"
#include "common/si_time_text.h"

namespace orv {

std::string DayDatePart(const LocalDateTime& now) {
    return std::to_string(now.day) + "_" + std::to_string(now.month) + "_" + std::to_string(now.year);
}

std::string RawBackupLine(int stationCode, const TResultRecord& r, int32_t checkTime) {
    std::string line = PrintfText("%4d %10d %8d %1d 0 ", stationCode, r.CardNumber, r.CardNumber, int(r.CardKind));
    for (int32_t t : {checkTime, r.StartTime, r.FinishTime}) line += FormatClock(-1, t) + " ";
    line += std::to_string(r.PunchCount()) + " ";
    for (const RecordPunch& p : r.Punches) line += PrintfText("%3d %8s ", p.Code, FormatClock(-1, p.Time).c_str());
    return line;
}

std::string DayFiles::Path(const char* suffix) const {
    return (dir_.empty() ? std::string() : dir_ + "/") + date_ + suffix;
}

std::vector<std::string> DayFiles::LoadLog() const {
    std::vector<std::string> lines;
    std::ifstream in(LogPath(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The log replaces the old one only once it is written whole: a full disk keeps the old log.
void DayFiles::SaveLog(const std::vector<std::string>& newestFirst) const {
    ReplaceFile(LogPath(), [&newestFirst](std::ostream& out) {
        for (const std::string& line : newestFirst) out << line << "\n";
    });
}

void DayFiles::OpenBackup() {
    if (backup_.is_open() && backupName_ == BackupPath()) return;
    backup_.close();
    backupName_ = BackupPath();
    backup_.clear();
    backup_.open(backupName_, std::ios::binary | std::ios::app);
    if (!backup_) throw std::runtime_error("cannot open " + backupName_);
}

namespace {

// Appends one line to an open file and flushes it. A line that does not fit (a full disk) is taken back whole,
// with what the stream still holds of it, so that the next line does not continue a broken one.
void AppendLine(std::ofstream& out, const std::string& path, const std::string& line) {
    std::error_code ec;
    const auto before = std::filesystem::file_size(path, ec);
    out << line << "\n";
    out.flush();
    if (out) return;
    out.close();
    out.clear();
    if (!ec) std::filesystem::resize_file(path, before, ec);
    out.open(path, std::ios::binary | std::ios::app);
    throw std::runtime_error("cannot write " + path);
}

}  // namespace

void DayFiles::AppendBackup(const std::string& line) {
    if (!backup_.is_open()) OpenBackup();
    AppendLine(backup_, backupName_, line);
}

void DayFiles::AppendZarn(const std::string& line) const {
    std::ofstream out(ZarnPath(), std::ios::binary | std::ios::app);
    AppendLine(out, ZarnPath(), line);
}

}  // namespace orv
