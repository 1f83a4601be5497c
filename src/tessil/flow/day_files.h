// Tessil's day files in the working folder, named by the date (day_month_year without leading zeros, e.g.
// 5_6_2012): the log "_si.log" (newest line first), the raw backup lines "_si.ssd" (one per card) and the
// open-course results "_zarn_result.txt". After a backup file was read or sorted "RU" is appended to the date
// part so that later files get new names. Formats: docs/tessil-files.md.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "common/clock.h"
#include "tessil/flow/result_record.h"

namespace orv {

// "d_m_yyyy".
std::string DayDatePart(const LocalDateTime& now);

// The raw backup line of a card, without line end: "%4d %10d %8d %1d 0 " (station code, card, card, kind), check,
// start and finish as clock texts, the punch count, then "%3d %8s " per punch.
std::string RawBackupLine(int stationCode, const TResultRecord& r, int32_t checkTime);

class DayFiles {
public:
    DayFiles(std::string dir, std::string datePart) : dir_(std::move(dir)), date_(std::move(datePart)) {}

    const std::string& DatePart() const { return date_; }
    void SetDatePart(std::string d) { date_ = std::move(d); }
    void MarkRead() { date_ += "RU"; }

    std::string LogPath() const { return Path("_si.log"); }
    std::string BackupPath() const { return Path("_si.ssd"); }
    std::string ZarnPath() const { return Path("_zarn_result.txt"); }

    // The log file's lines, newest first (empty when there is none).
    std::vector<std::string> LoadLog() const;
    // Writes the log, newest first. Throws std::runtime_error when it cannot be written.
    void SaveLog(const std::vector<std::string>& newestFirst) const;

    // Opens the raw backup file for appending. Throws std::runtime_error when it cannot be opened.
    void OpenBackup();
    void CloseBackup() { backup_.close(); }
    bool BackupOpen() const { return backup_.is_open(); }
    // Appends one raw line and flushes it. Throws std::runtime_error when it cannot be written.
    void AppendBackup(const std::string& line);
    // Appends one line to the open-course result file. Throws std::runtime_error when it cannot be written.
    void AppendZarn(const std::string& line) const;

private:
    std::string Path(const char* suffix) const;

    std::string dir_;
    std::string date_;
    std::ofstream backup_;
    std::string backupName_;
};

}  // namespace orv
