// Raw backup files ("_si.ssd"): reading their lines back into readouts for a replay, and the sorted copy
// ("Sort file"). Lines are split at runs of blanks: station code, card, card, kind, 0, check, start, finish,
// punch count, then code and time pairs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessil/flow/result_record.h"

namespace orv {

// One line of a backup file read back.
struct BackupLine {
    int lineNumber = 0;     // from 1
    std::string text;
    std::optional<TResultRecord> record;  // nothing when the line cannot be read
    std::string error;      // why not
};

// The readout of one raw backup line (card, kind, start, finish, punches; a placeholder time gives NoTime).
// Returns nothing, with the reason in error, for a line of 8 fields or fewer, a time or number that cannot be
// read, or punch pairs that run out before the punch count.
std::optional<TResultRecord> ParseBackupLine(const std::string& line, std::string& error);

// Every non-empty line of a backup file. Throws std::runtime_error when the file cannot be opened.
std::vector<BackupLine> ReadBackupFile(const std::string& path);

struct SortReport {
    std::string output;  // the sorted copy: the file name with "0" appended
    int written = 0;
    int duplicates = 0;  // lines left out because the same line came before
};

// Writes the lines of a backup file sorted by their finish time (stable; lines without a readable finish time
// last), leaving out repeated lines. Throws std::runtime_error when a file cannot be read or written.
SortReport SortBackupFile(const std::string& path);

}  // namespace orv
