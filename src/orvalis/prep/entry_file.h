// What the entry file readers hand to the entry store: the runners a file gives (with the
// result values some types carry for the current race), or the start times of runners
// already in the event, each with the place in the file it came from. Readers only read;
// nothing reaches the database until the whole file has been read without error.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvalis/db/rows.h"

namespace orv {

// The five entry file types, numbered as the import dialog lists them.
enum class EntryFileType { Qesta = 0, Zarn = 1, Ostrel = 2, CsvExcel = 3, Iof3 = 4 };
// What the first field of a Zarn file identifies.
enum class NumberField { Number = 0, CodeNr = 1, Id = 2 };

struct ImportOptions {
    EntryFileType type = EntryFileType::Qesta;
    NumberField numberField = NumberField::Number;
    bool startTimesOnly = false;  // Zarn: start times of runners already entered
    bool localTime = false;       // Zarn start times are clock times of day
    std::string codeNrId = "EST";   // IOF 3: Id type that becomes codenr
    std::string codeStrId = "IOF";  // IOF 3: Id type that becomes codestr
    std::string codePage = "CP1257";  // 8-bit text files that are not UTF-8
    bool update = false;  // match runners already entered and change them
    bool test = true;     // trial run: nothing is stored
};

// A file that cannot be imported; the message names the line or element.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EntryRecord {
    RunnerRow runner;
    std::string where;                  // "line 12", "PersonEntry 3"
    std::optional<int64_t> starttime;   // result of the current race, when the file gives one
    std::optional<int> coursenr;
};

struct StartTimeRecord {
    int key = 0;  // number, codenr or id, by the number field
    int64_t clockTime = 0;  // as read; the store subtracts the zero time for local times
    std::optional<int> coursenr;
    std::string where;
};

// Far more entries than any event has: a file that gives more is refused while it is read,
// before its records fill the memory.
inline constexpr int kMaxEntryRecords = 100000;
// Skipped lines named in the report; the rest are only counted.
inline constexpr size_t kSkippedNamed = 10;

struct EntryFile {
    int count = 0;  // records the file gave (what the count message shows)
    std::vector<EntryRecord> runners;
    std::vector<StartTimeRecord> startTimes;
    // The first lines with text that the type's layout leaves out ("line N"), how many there
    // were, and what they lacked ("fewer than 3 fields"); lines of blanks and separators alone
    // are not listed.
    std::vector<std::string> skipped;
    size_t skippedCount = 0;
    std::string skipRule;
};

// Counts one more record of the file; refuses the file past kMaxEntryRecords.
inline void CountRecord(EntryFile& file, const std::string& where) {
    if (++file.count > kMaxEntryRecords)
        throw ImportError("The file gives more than " + std::to_string(kMaxEntryRecords) + " entries (at " + where +
                          "); that is far more than any entry list, so it is not read");
}

}  // namespace orv
