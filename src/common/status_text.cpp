// The replaceable result-text table. It is written by the settings dialog and read by
// report code; a mutex keeps readers on other threads (the data server's workers) safe.
#include "common/status_text.h"

#include <mutex>

#include "common/errors.h"

namespace orv {

namespace {

// Owned copies of the fixed texts, used both to fill the table first and to reset it.
std::array<std::string, kStatusCount> ShortTextCopy() {
    std::array<std::string, kStatusCount> table;
    for (int i = 0; i < kStatusCount; ++i) table[i] = std::string(StatusShortText[i]);
    return table;
}

struct TextTable {
    std::mutex mutex;
    std::array<std::string, kStatusCount> texts = ShortTextCopy();
};

// A function-local static is built on first use, and C++ makes that initialisation thread-safe, so
// the table exists before any lock is taken.
TextTable& Table() {
    static TextTable table;
    return table;
}

}  // namespace

std::array<std::string, kStatusCount> StatusTextTable() {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    // Returns the whole array by value so the caller reads it after the lock is released.
    return t.texts;
}

std::string StatusText(int code) {
    if (code < 0 || code >= kStatusCount)
        throw RangeError("status code " + std::to_string(code) + " is outside the status table");
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    // A copy, not a reference, so a later SetStatusText cannot change a text the caller still
    // holds.
    return t.texts[code];
}

void SetStatusText(int code, std::string text) {
    // Bounded by the status constants, not by the table size, so 0, 1, 8 and 9 keep their fixed
    // texts.
    if (code < kStatusOutOfCompetition || code > kStatusDidNotStart)
        throw RangeError("the text of status code " + std::to_string(code) + " cannot be replaced");
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    t.texts[code] = std::move(text);
}

void ResetStatusTextTable() {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    t.texts = ShortTextCopy();
}

std::string StatusToIofText(TimeValue value, int iofVersion) {
    switch (StatusOf(value)) {
    case kStatusOk: return "OK";
    case kStatusOutOfCompetition: return "NotCompeting";
    case kStatusDidNotFinish: return "DidNotFinish";
    case kStatusMispunch: return iofVersion == 3 ? "MissingPunch" : "MisPunch";
    case kStatusOverTime: return "OverTime";
    case kStatusDisqualified: return "Disqualified";
    case kStatusDidNotStart: return "DidNotStart";
    // Every status digit without a case of its own falls through to Inactive.
    default: return "Inactive";
    }
}

}  // namespace orv
