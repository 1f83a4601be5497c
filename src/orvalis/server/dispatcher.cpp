// Request handling of the data-server protocol: command test, field splitting, one handler per
// command letter, the multi-line replies and the long-line mark.
#include "orvalis/server/dispatcher.h"

#include <cxxabi.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <typeinfo>

#include "common/control_chars.h"
#include "common/errors.h"
#include "common/lenient_int.h"
#include "common/line_split.h"
#include "common/text_case.h"
#include "common/result_arith.h"
#include "common/utf8.h"
#include "orvalis/db/db_date.h"
#include "orvalis/db/db_error.h"
#include "orvalis/db/transaction.h"
#include "orvalis/server/log_text.h"
#include "orvalis/server/readout_intake.h"
#include "orvalis/server/reply_field.h"

namespace orv {
namespace {

constexpr const char* kMsgWrongNumber = "Wrong Number";
constexpr const char* kMsgNoData = "No Data";
// A whole reply line, not passed through ErrorReply, so it reads ERR"Negative Time" rather than E
// "...".
constexpr const char* kNegativeTime = "ERR\"Negative Time\"";
constexpr const char* kMsgInvalidText = "Invalid characters";
constexpr const char* kMsgChipTooLong = "Chip nr too long";
constexpr const char* kMsgDatabaseBusy = "Database busy";

// The message goes in as given, unescaped; every caller here passes one of the constants above.
std::string ErrorReply(const std::string& message) { return "E \"" + message + "\""; }

// Database values must fit the 32-bit time arithmetic.
int ToInt(int64_t v) {
    // The RangeError is not a DbError, so Handle answers "ERR" and closes the connection.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw RangeError("stored time out of range: " + std::to_string(v));
    return static_cast<int>(v);
}

// Fields joined as "a;b;c;" (each followed by ";"); texts go in as reply fields.
class FieldLine {
public:
    explicit FieldLine(std::string head) : s_(std::move(head)) {}
    // Strings, and also BoolText's const char*, take this overload and go through ReplyField; only
    // integral types take the to_string overload below.
    FieldLine& operator<<(std::string_view v) { s_ += ReplyField(v); s_ += ';'; return *this; }
    template <class T>
        requires std::is_integral_v<T>
    FieldLine& operator<<(T v) { s_ += std::to_string(v); s_ += ';'; return *this; }
    // Rvalue-qualified: the text is moved out, so each line is built once and finished with
    // std::move(l).Str().
    std::string Str() && { return std::move(s_); }

private:
    std::string s_;
};

const char* BoolText(bool b) { return b ? "-1" : "0"; }

// The fields C, P and W lines have in common.
void ResultFields(FieldLine& l, const ServerRunner& v, const ServerResult& r) {
    // Ten fields in this order: number, eday, class, first name, last name, club, start, finish,
    // total, course number.
    l << v.number << r.eday << v.cls << v.firstname << v.lastname << v.club << r.starttime << r.finishtime
      << r.totaltime << r.coursenr;
}

// Cuts a time in 1/100 s to whole seconds (0) or tenths (1); 2 keeps hundredths.
int CutFraction(int value, int fracLen) {
    // For 123456 (1/100 s), fracLen 0 gives 123400 and fracLen 1 gives 123450.
    if (fracLen <= 0) return value - value % 100;
    if (fracLen == 1) return value - value % 10;
    return value;
}

}  // namespace

std::string MarkLongLine(std::string line) {
    // Counts UTF-8 characters, not bytes, and marks only exactly 510: a 511-character line goes
    // out unmarked.
    if (Utf8Length(line) == kMarkedLineLength) line += kLongLineMark;
    return line;
}

std::string EditLine(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (char c : raw) {
        if (c != '\b') {
            out += c;
            continue;
        }
        // Remove the whole character before the backspace (UTF-8 continuation bytes too).
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        if (!out.empty()) out.pop_back();
    }
    return out;
}

std::string DescribeException(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, freed by std::free; when it fails, the mangled
    // name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return std::string(status == 0 && name ? name.get() : mangled) + ": " + e.what();
}

Dispatcher::Dispatcher(ServerStore& store, const ServerSettings& settings, RaceContext race, const Clock& clock,
                       LogFn log, GroupCommit* writer)
    : store_(store), settings_(settings), race_(race), clock_(clock), log_(std::move(log)), writer_(writer) {}

bool Dispatcher::Write(Reply& r, const GroupCommit::Work& work, const std::string& replySuffix) {
    try {
        // With a shared writer, the commit happens in a group batch and Run rethrows an error of
        // the work here.
        if (writer_) {
            writer_->Run(work);
            return true;
        }
        Transaction tx(store_.Db());
        work(store_);
        tx.Commit();
        return true;
    } catch (const DbError& e) {
        // Any other DbError, and any non-database exception, goes on to Handle, which replies
        // "ERR" and closes.
        if (e.Kind() != DbErrorKind::TableLocked) throw;
        // A busy database is no fault of the client: it gets an answer it can show and stays.
        r.line = ErrorReply(kMsgDatabaseBusy) + replySuffix;
        // Work may have set a notification before the lock failed; it is cleared so nothing
        // uncommitted is pushed.
        r.notification.clear();
        if (log_)
            log_("Database busy for " + LogWaitText(settings_.lockWaitMs) + ", nothing stored: " + e.what());
        return false;
    }
}

DispatchResult Dispatcher::Handle(std::string_view line) {
    DispatchResult out;
    // "quit" and "push" are matched case-insensitively and answered before the text check below.
    if (EqualsNoCase(line, "quit")) {
        out.close = true;
        return out;
    }
    if (EqualsNoCase(line, "push")) {
        // The flag is set even when pushing is off in the settings; only the reply line tells the
        // difference.
        push_ = true;
        out.clientInfoChanged = true;
        out.pushAsked = true;
        out.lines.push_back(settings_.push ? "OK" : kPushOffReply);
        return out;
    }
    Reply r;
    // Texts of a request end up in rows, replies and the log: control characters (NUL, a
    // lone CR, tab, ...) or bytes that are not UTF-8 are refused before anything is looked at.
    if (FindControlCharacter(line) || !IsValidUtf8(line)) {
        out.lines.push_back(ErrorReply(kMsgInvalidText));
        return out;
    }
    try {
        if (EqualsNoCase(line, "si")) {
            station_ = true;
            LoadCourses();
            out.clientInfoChanged = true;
            out.lines.push_back("OK");
            return out;
        }
        CommandLine cmd;
        // A line that does not split into a command leaves r.line at its default "ERR", and the
        // connection stays open.
        if (SplitCommandLine(line, cmd)) {
            if (cmd.letter == 'n') {
                // "n" only renames the connection; nothing is stored.
                name_ = cmd.argument;
                out.clientInfoChanged = true;
                r.line = "OK";
            } else {
                Run(cmd.letter, cmd.argument, r);
            }
        }
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const DbError*>(&e);
        // Only a locked table keeps the connection: the data lines gathered so far are replaced by
        // the single busy reply.
        if (db && db->Kind() == DbErrorKind::TableLocked) {  // a read kept waiting: not the client's fault
            out.lines = {ErrorReply(kMsgDatabaseBusy)};
            if (log_) log_(std::string("Database busy, request not done: ") + e.what());
            return out;
        }
        // Any other failure ends the connection, and the class and message of the exception go
        // back in failure.
        out.lines = {"ERR"};
        out.close = true;
        out.failure = DescribeException(e);
        if (settings_.debug && log_) log_(">SendToClient:ERR");
        return out;
    }
    // Data lines are marked only for the commands that set markData; the final line is always
    // checked.
    for (std::string& d : r.data) out.lines.push_back(r.markData ? MarkLongLine(std::move(d)) : std::move(d));
    out.lines.push_back(MarkLongLine(std::move(r.line)));
    out.notification = std::move(r.notification);
    if (settings_.debug && log_) log_(">SendToClient:" + out.lines.back());
    return out;
}

void Dispatcher::Run(char letter, const std::string& argument, Reply& r) {
    switch (letter) {
        // These three read the raw argument; every other letter needs it split into fields first.
        case 'a': return ServerTime(r);
        case 'i': return EventInfo(argument, r);
        case 'k': return ClassList(r);
        default: break;
    }
    std::vector<std::string> f;
    if (!SplitFields(argument, f)) return;  // more fields than a request may have: "ERR"
    switch (letter) {
        case 'b': return SetPenalty(f, r);
        case 'c': return ClassResults(f, r);
        case 'd': return SplitTimes(f, r);
        case 'f': return SetStart(f, r);
        case 'g': return AssignCard(f, r);
        case 'p': return RunnerResult(f, r);
        case 'r': return CourseList(f, r);
        case 's': return Readout(argument, f, r);
        case 't': return SetFinish(f, r);
        case 'w': return ResultByCard(f, r);
        default: return;  // no handler: "ERR"
    }
}

void Dispatcher::LoadCourses() {
    std::vector<CourseEntry> entries;
    // Takes every course of the connection's own race and replaces whatever the cache held.
    for (CourseListEntry& c : store_.Courses(race_.race)) entries.push_back(std::move(c.entry));
    courses_.Assign(std::move(entries));
    coursesLoaded_ = true;
}

void Dispatcher::ServerTime(Reply& r) {
    const LocalDateTime t = clock_.Now();
    // Hundredths since midnight: 13:05:07.450 gives 4680000 + 30000 + 700 + 45 = 4710745.
    r.line = "A " + std::to_string(t.hour * 360000 + t.minute * 6000 + t.second * 100 + t.millisecond / 10);
}

void Dispatcher::SetPenalty(const std::vector<std::string>& f, Reply& r) {
    // Fields are number, penalty and mode; any mode but "ADD" replaces the stored penalty.
    if (f.size() != 3) return;
    Write(r, [&](ServerStore& st) {
        auto res = st.ResultByNumber(race_.race, LenientInt(f[0]));
        if (!res) {
            r.line = ErrorReply(kMsgWrongNumber);
            return;
        }
        int64_t p = LenientInt(f[1]);
        // For example, a stored penalty of 60 with "30" and "ADD" gives 90.
        if (f[2] == "ADD") p += res->penalty;
        const int penalty = ToInt(p);
        int status = res->status, time = -1;
        const int total = ComputeResult(ToInt(res->starttime), ToInt(res->finishtime), penalty, status,
                                        race_.maxTimeSeconds, time);
        if (total < 0 || time < 0) {  // no start, no finish, or a finish before the start
            r.line = kNegativeTime;
            return;
        }
        st.SavePenalty(res->id, penalty, total, status);
        // The reply echoes the number as the client sent it; the notification carries the stored
        // number.
        r.line = "B " + f[0] + ";" + std::to_string(total);
        r.notification = "Z " + std::to_string(res->number) + ";" + std::to_string(total) + ";-1;" + std::to_string(status);
    });
}

int Dispatcher::EarlierTotal(int race, const std::function<std::optional<ServerResult>(int)>& find) const {
    // Day 1 has no earlier days; for race 3 the totals of days 1 and 2 are added, and a day
    // without a row is skipped.
    if (race <= 1) return 0;
    TimeValue total = 0;
    for (int day = 1; day < race; ++day) {
        if (auto row = find(day)) AddDayTotal(total, ToInt(row->totaltime));
    }
    return total;
}

void Dispatcher::ClassResults(const std::vector<std::string>& f, Reply& r) {
    // Either race;class or race;class;forSM. Any other count leaves "ERR".
    if (f.size() != 2 && f.size() != 3) return;
    const int race = LenientInt(f[0]);
    const bool forSM = f.size() == 3 && f[2] == "forSM";
    for (const ClassResultInfo& row : store_.ClassResults(race, f[1])) {
        FieldLine l("C ");
        ResultFields(l, row.runner, row.result);
        l << BoolText(row.result.oob);
        if (forSM) {
            const int number = row.runner.number;
            // With forSM, each line also gets chip, sex, country and the sum of the earlier days'
            // totals, looked up by start number.
            l << row.runner.chipnr << row.runner.sex << row.runner.country
              << EarlierTotal(race, [&](int day) { return store_.ResultByNumber(day, number); });
        }
        r.data.push_back(std::move(l).Str());
    }
    r.markData = true;
    // The count line follows the data lines and gives how many were sent.
    r.line = "L " + std::to_string(r.data.size());
}

void Dispatcher::SplitTimes(const std::vector<std::string>& f, Reply& r) {
    if (f.size() != 2) {
        // A wrong field count answers "E ERR" here, where most handlers leave the plain "ERR".
        r.line = "E ERR";
        return;
    }
    const int number = LenientInt(f[0]), race = LenientInt(f[1]);
    auto runner = store_.RunnerByNumber(number);
    // The result is looked up only when the runner exists.
    auto res = runner ? store_.ResultByNumber(race, number) : std::nullopt;
    if (!runner || !res) {
        r.line = ErrorReply(kMsgWrongNumber);
        return;
    }
    FieldLine l("D ");
    ResultFields(l, *runner, *res);
    for (const SplitValue& s : store_.Splits(res->id)) {
        // Splits end at the first one with code 0, a status above 2 or no time; status 1 sends its
        // time, status 0 or 2 sends -1.
        if (s.code == 0 || s.status > 2 || s.time == -1) break;
        l << (s.status == 1 ? s.time : int64_t{-1});
    }
    r.line = std::move(l).Str();
}

void Dispatcher::SetStart(const std::vector<std::string>& f, Reply& r) {
    if (f.size() != 2) return;
    // The start is cut to startFracLen before the transaction begins; the finish in SetFinish uses
    // timeFracLen instead.
    const int start = CutFraction(LenientInt(f[1]), settings_.startFracLen);
    Write(r, [&](ServerStore& st) {
        auto res = st.ResultByNumber(race_.race, LenientInt(f[0]));
        if (!res) {
            r.line = ErrorReply(kMsgWrongNumber);
            return;
        }
        // A stored finish earlier than the new start is refused; no finish (-1) lets any start
        // through.
        if (res->finishtime != -1 && res->finishtime < start) {
            r.line = kNegativeTime;
            return;
        }
        // The result follows the new start whenever there is something to compute it from.
        if (res->starttime != -1 || res->finishtime != -1) {
            int status = res->status, time = -1;
            const int total = ComputeResult(start, ToInt(res->finishtime), res->penalty, status, race_.maxTimeSeconds, time);
            st.SaveStartAndResult(res->id, start, time, total, status);
        } else {
            // With neither a start nor a finish stored, only the start is written.
            st.SaveStart(res->id, start);
        }
        r.line = "F " + f[0] + ";" + std::to_string(start);
        r.notification = "Z " + std::to_string(res->number) + ";" + std::to_string(start) + ";-3;0";
    });
}

void Dispatcher::AssignCard(const std::vector<std::string>& f, Reply& r) {
    if (f.size() != 4) return;
    // A card number the column cannot hold would be stored cut, and then found for nobody.
    if (!FitsChipColumn(f[2])) {
        r.line = ErrorReply(kMsgChipTooLong);
        return;
    }
    Write(r, [&](ServerStore& st) {
        auto runner = st.RunnerByNumber(LenientInt(f[1]));
        if (!runner) {
            r.line = ErrorReply(kMsgWrongNumber);
            return;
        }
        st.SaveChip(runner->id, f[2]);
        // Reply shape: "G 0;number;card;;class;first last", the card echoed as sent.
        r.line = "G 0;" + std::to_string(runner->number) + ";" + f[2] + ";;" + ReplyField(runner->cls) + ";" +
                 ReplyField(runner->firstname + " " + runner->lastname);
    });
}

void Dispatcher::EventInfo(const std::string& argument, Reply& r) {
    int race = LenientInt(argument);
    // Race 0, or an argument LenientInt reads as 0, means the connection's own race; a negative
    // race leaves "ERR".
    if (race == 0) race = race_.race;
    if (race < 1) return;
    auto ev = store_.EventOfRace(race);
    if (!ev) {
        r.line = ErrorReply(kMsgNoData);
        return;
    }
    FieldLine l("I ");
    // Fields: race, date (empty when none), place, name, zero seconds, time fraction length and a
    // closing "I".
    l << race << (ev->edate ? FormatDate(*ev->edate) : std::string()) << ev->place << ev->name << ev->zeroSeconds
      << settings_.timeFracLen << "I";
    r.line = std::move(l).Str();
}

void Dispatcher::ClassList(Reply& r) {
    // Always the connection's own race; K lines are never marked, only the final count line.
    for (const ClassListInfo& c : store_.ClassList(race_.race))
        r.data.push_back("K " + ReplyField(c.shortname) + ";" + ReplyField(c.courseId) + ";" + ReplyField(c.km) + ";" +
                         ReplyField(c.kp) + ";" + ReplyField(c.climb));
    r.markData = false;
    r.line = "L " + std::to_string(r.data.size());
}

void Dispatcher::RunnerResult(const std::vector<std::string>& f, Reply& r) {
    if (f.size() != 2) {
        r.line = "E ERR";
        return;
    }
    auto row = store_.RunnerResult(LenientInt(f[1]), LenientInt(f[0]));
    if (!row) {
        r.line = ErrorReply(kMsgWrongNumber);
        return;
    }
    FieldLine l("P ");
    ResultFields(l, row->runner, row->result);
    l << BoolText(row->result.oob);
    r.line = std::move(l).Str();
}

void Dispatcher::CourseList(const std::vector<std::string>& f, Reply& r) {
    if (f.size() != 1) return;
    int race = LenientInt(f[0]);
    // Race 0 means the connection's own race.
    if (race == 0) race = race_.race;
    for (const CourseListEntry& c : store_.Courses(race)) {
        FieldLine l("R ");
        l << c.eday << c.entry.coursenr << c.km << c.entry.kp;
        // Pairs of control code and leg length for kp controls: the last leg, to the finish, is
        // not sent. Controls and legs need at least kp entries.
        for (int i = 0; i < c.entry.kp; ++i) l << c.entry.controls[i] << c.entry.legs[i];
        r.data.push_back(std::move(l).Str());
    }
    r.markData = true;
    r.line = "L " + std::to_string(r.data.size());
}

void Dispatcher::Readout(const std::string& argument, const std::vector<std::string>& f, Reply& r) {
    // A station that reads before it announced itself with "si" still has its courses.
    if (settings_.checkCourse && !coursesLoaded_) LoadCourses();
    const IntakeContext ctx{settings_, race_, courses_, clock_};
    const ReadoutSource source{name_, peer_};
    // With no fields, the card text is empty.
    const std::string card = f.empty() ? std::string() : f[0];
    // A readout answered "Database busy" is journalled with the connection's next readout:
    // waiting once more for the lock only to journal it would keep the station twice as long.
    auto journalLater = [&] {
        JournalEntry e = NewJournalEntry(ctx, source, card, argument);
        e.action = JournalAction::Failed;
        e.reason = kMsgDatabaseBusy;
        unjournalled_.push_back(std::move(e));
    };
    // A readout that failed is journalled by itself afterwards.
    auto journalFailure = [&](const std::string& reason) {
        JournalEntry e = NewJournalEntry(ctx, source, card, argument);
        e.action = JournalAction::Failed;
        e.reason = reason;
        try {
            Reply ignored;
            // A journal write that finds the lock busy again joins the queue; any other failure is
            // only logged, so the readout's own error still propagates.
            if (!Write(ignored, [&](ServerStore& st) { st.Journal().Append(e); })) unjournalled_.push_back(std::move(e));
        } catch (const std::exception& x) {
            if (log_) log_("Readout of card " + card + " not journalled: " + DescribeException(x));
        }
    };
    std::optional<orv::Readout> readout;
    try {
        // A ReadoutError is journalled, then rethrown, so Handle replies "ERR" and closes.
        readout = ParseReadout(f);
    } catch (const ReadoutError& e) {
        journalFailure(e.what());
        throw;
    }
    if (!readout) {
        // An unparsable readout keeps the connection: the reply names the wrong parameters, and
        // the entry keeps its default action.
        r.line = ReadoutErrorReply(kMsgWrongParameters, {});
        JournalEntry e = NewJournalEntry(ctx, source, card, argument);
        e.reason = kMsgWrongParameters;
        // r goes to Write, so when the lock is busy the busy reply replaces the wrong-parameters
        // reply.
        if (!Write(r, [&](ServerStore& st) { st.Journal().Append(e); })) journalLater();
        return;
    }
    // Recognising, reading (runner and result in one query), evaluating, saving the row and
    // its journal entry is one write transaction, so two stations that read the same runner
    // at once cannot interleave and the journal never disagrees with the results.
    IntakeResult taken;
    bool done = false;
    try {
        done = Write(r, [&](ServerStore& st) {
            // Queued entries are written first in the same transaction; if it fails, they stay
            // queued.
            for (const JournalEntry& e : unjournalled_) st.Journal().Append(e);
            taken = TakeReadout(st, ctx, source, *readout, argument);
        }, ";" + card);
    } catch (const std::exception& e) {
        // Other failures roll the transaction back; the readout is journalled on its own and the
        // error rethrown to Handle.
        journalFailure(DescribeException(e));
        throw;
    }
    if (!done) {
        journalLater();
        return;
    }
    // The queue is cleared only after a commit that included it.
    unjournalled_.clear();
    r.line = std::move(taken.reply);
    r.notification = std::move(taken.notification);
    if (!taken.log.empty() && log_) log_(taken.log);
}

void Dispatcher::SetFinish(const std::vector<std::string>& f, Reply& r) {
    if (f.size() != 2) return;
    const int finish = CutFraction(LenientInt(f[1]), settings_.timeFracLen);
    Write(r, [&](ServerStore& st) {
        auto res = st.ResultByNumber(race_.race, LenientInt(f[0]));
        if (!res) {
            r.line = ErrorReply(kMsgWrongNumber);
            return;
        }
        int status = res->status, time = -1;
        // The stored start goes through ToInt, and a value outside int throws before anything is
        // saved.
        const int total = ComputeResult(ToInt(res->starttime), finish, res->penalty, status, race_.maxTimeSeconds, time);
        // A status digit or a penalty must not hide a finish before the start.
        if (total < 0 || time < 0) {
            r.line = kNegativeTime;
            return;
        }
        st.SaveFinish(res->id, finish, time, total, status);
        r.line = "T " + f[0] + ";" + std::to_string(total);
        r.notification = "Z " + std::to_string(res->number) + ";" + std::to_string(total) + ";-1;" + std::to_string(status);
    });
}

void Dispatcher::ResultByCard(const std::vector<std::string>& f, Reply& r) {
    if (f.size() < 2) return;
    // Only the low 8 bits count: 258 gives race 2, and 256 gives 0, which becomes the connection's
    // own race.
    int race = LenientInt(f[0]) & 0xFF;
    if (race == 0) race = race_.race;
    auto runner = store_.RunnerByChip(f[1]);
    if (!runner) {
        // The card is appended after a colon so the client can tell which card was not found.
        r.line = ErrorReply(kMsgWrongChip) + ":" + f[1];
        return;
    }
    auto res = store_.ResultByRunner(runner->id, race);
    if (!res) {
        r.line = ErrorReply(kMsgWrongNumber);
        return;
    }
    FieldLine l("W ");
    ResultFields(l, *runner, *res);
    l << BoolText(res->oob);
    // forSM is honoured only with exactly three fields; further fields are ignored.
    if (f.size() == 3 && f[2] == "forSM") {
        const int64_t id = runner->id;
        l << runner->chipnr << runner->sex << runner->country
          << EarlierTotal(res->eday, [&](int day) { return store_.ResultByRunner(id, day); });
    }
    r.line = std::move(l).Str();
}

}  // namespace orv
