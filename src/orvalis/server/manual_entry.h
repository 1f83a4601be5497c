// Manual result entry at the secretariat: looking up a runner's result row of a race by its
// number, and applying a typed start, finish, status, penalty or points through the data
// module's result rules. Gives the entry-log line and the "Z" notification the speaker
// clients get, so a window and the command line behave alike.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "orvalis/db/tdm_data.h"

namespace orv {

// The pages of the result entry window, in their order.
enum class EntryPage : int { Start = 0, Finish = 1, Status = 2, Penalty = 3, Points = 4 };

// The log label of a page: "Start", "Finish", "Status", "Penalty", "Points".
const char* EntryPageLabel(EntryPage page);

// The runner number typed into the number field: digits with surrounding blanks; 0 when the
// text is not a number (no runner is looked up for 0).
int EntryNumber(std::string_view text);

// What the window shows after a look-up. Without a runner the name placeholders stay
// ("???", "??", "?") and the pages stay disabled.
struct EntryLookup {
    bool runnerFound = false;
    bool resultFound = false;  // the pages are enabled
    std::string firstName = "???", lastName = "??", className = "?";
    int coursenr = 0;
    int status = 0;
    std::string statusText;
    // The current values as shown on the pages.
    std::string start, finish, penalty;
    int points = 0;
};

EntryLookup LookUpEntry(TdmData& data, int race, std::string_view numberText, int timeFracLen);

// One typed entry: the page and its value (a TimeValue for the time pages, the status index,
// or the points), the text as typed (for the log) and "Local time".
struct EntryInput {
    EntryPage page = EntryPage::Finish;
    int value = 0;
    std::string typed;
    bool localTime = false;
    // Store a finish even when it lies before the runner's last control punch (the operator
    // was warned and confirmed).
    bool force = false;
};

struct EntryOutcome {
    bool found = false;   // a result row of that number exists in the race
    bool stored = false;  // the row was saved
    std::string logLine;  // empty when nothing was found
    // "Z ..." without line end; empty after a points change or a refused entry.
    std::string notification;
    ResultRow row;  // the row as saved
};

// Refused: a number given to more than one runner of the race (editing one of them at
// random would put a result on the wrong runner).
class EntryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A finish earlier than the runner's last control punch: the splits would then run past the
// finish. Stored only when the entry is forced.
class EarlyFinishError : public EntryError {
public:
    using EntryError::EntryError;
};

// The time of day (1/100 s) of the latest punch of the row's split entries (punched, kept by
// hand or extra); nullopt when the row has none.
std::optional<int64_t> LastPunchTime(const ResultRow& row);

// Applies the entry to the result row (race, number) and saves it. A finish before the start
// stores nothing and gives the log line "<nr>=ERROR::Check times (start/finish)".
// Throws EarlyFinishError for an unforced finish before the last control punch (nothing is
// stored), EntryError, DbError (record changed by someone else, locks), RangeError.
EntryOutcome ApplyEntry(TdmData& data, int race, int number, const EntryInput& input, int timeFracLen);

// A typed clock text "H:MM:SS" with an optional fraction (".t" or ".hh", "," accepted) as
// 1/100 s; nullopt for anything else (letters, minutes or seconds past 59, missing parts).
std::optional<int> ParseEntryTime(std::string_view text);

// A status given as its short text ("DQ", case-insensitive) or its code 0..9; nullopt else.
std::optional<int> ParseEntryStatus(std::string_view text);

// The result row of a number in a race; nullopt when none. Throws EntryError when the number
// is given more than once.
std::optional<ResultRow> FindResultByNumber(TdmData& data, int race, int number);

}  // namespace orv
