// Requests, replies and the load operations of the speaker's connection module.
#include "vocamo/client/speaker_connection.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

#include "common/lenient_int.h"
#include "common/line_split.h"
#include "vocamo/model/speaker_time.h"

namespace orv {

namespace {

enum class ReplyKind { None, OneLine, SeveralLines };

// Decides how SendRequest ends a reply. A one-line request finishes on its first line, and a list
// request on "OK" or an "L" count line; letters outside both groups are never sent.
ReplyKind KindOf(char letter) {
    switch (letter) {
        case 'a': case 'd': case 'i': case 'n': case 'p': return ReplyKind::OneLine;
        case 'c': case 'k': case 'r': case 'v': return ReplyKind::SeveralLines;
        default: return ReplyKind::None;
    }
}

std::vector<std::string> Fields(std::string_view text) {
    std::vector<std::string> out;
    SplitFields(text, out, kFileMaxFields);  // a longer line keeps its first fields
    return out;
}

// Missing fields read as 0 and as an empty text, so short lines never index past the vector.
int Num(const std::vector<std::string>& f, size_t i) { return i < f.size() ? LenientInt(f[i]) : 0; }
const std::string& Text(const std::vector<std::string>& f, size_t i) {
    static const std::string empty;
    return i < f.size() ? f[i] : empty;
}

// compare with a count longer than s compares only what s has, so a shorter s gives false instead
// of throwing.
bool StartsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Seconds between a local date with the time of day t (1/100 s) and now, truncated toward zero.
int OffsetSeconds(const LocalDateTime& now, int t) {
    // Both moments use today's local date with tm_isdst -1, which lets mktime decide summer time
    // for each. Example: t = 4523456 is 12:33:54 and 56 hundredths; against a local 12:33:50.100
    // the difference is 4460 ms, reported as 4 seconds.
    std::tm day{};
    day.tm_year = now.year - 1900;
    day.tm_mon = now.month - 1;
    day.tm_mday = now.day;
    day.tm_isdst = -1;
    std::tm server = day;
    server.tm_hour = t / 360000;
    server.tm_min = (t % 360000) / 6000;
    server.tm_sec = (t % 6000) / 100;
    std::tm local = day;
    local.tm_hour = now.hour;
    local.tm_min = now.minute;
    local.tm_sec = now.second;
    const long long serverMs = static_cast<long long>(std::mktime(&server)) * 1000 + (t % 100) * 10;
    const long long localMs = static_cast<long long>(std::mktime(&local)) * 1000 + now.millisecond;
    return static_cast<int>((serverMs - localMs) / 1000);  // C++ division truncates toward zero
}

}  // namespace

// Reads the count of an "L" line: the first two characters are skipped, then spaces, and then only
// digits may follow. "L 12" gives 12, while "L", "L  " and "L 1x" give false; a value is refused
// once it has grown past kMaxReplyLines before the next digit.
bool ParseCountLine(const std::string& line, size_t& n) {
    if (line.size() < 3) return false;
    size_t i = 2;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) return false;
    size_t value = 0;
    for (; i < line.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i])) || value > kMaxReplyLines) return false;
        value = value * 10 + static_cast<size_t>(line[i] - '0');
    }
    n = value;
    return true;
}

TdmYhendus2006::TdmYhendus2006(BlockingLineTransport& transport, const Clock& clock, LogFn log)
    : transport_(transport), clock_(clock), log_(std::move(log)) {}

void TdmYhendus2006::Log(const std::string& line) const {
    if (log_) log_(line);
}

// On success the address is remembered for Reopen. On failure the transport is closed, and
// lastError_ holds "TIMEOUT" or the line read instead of the banner, such as the refusal line.
bool TdmYhendus2006::ConnectToServer(const std::string& address, const std::string& port) {
    if (!transport_.Open(address, port)) return false;
    std::string greeting;
    const BlockingLineTransport::Read read = ReadReplyLine(greeting);
    // "Sorry, too many clients" (or silence) instead of the banner: the server refused us.
    if (read != BlockingLineTransport::Read::Line || !StartsWith(greeting, "O*V")) {
        lastError_ = read == BlockingLineTransport::Read::Timeout ? "TIMEOUT" : greeting;
        transport_.Close();
        return false;
    }
    // The 'n' request sends the client name; its one-line reply, if it is not an error, completes
    // the login.
    if (SendRequest('n', kClientName) == RequestResult::Ok) {
        address_ = address;
        port_ = port;
        return true;
    }
    transport_.Close();
    return false;
}

bool TdmYhendus2006::Reopen() {
    // reopening_ stops the nested requests of a login (the name request and the clock request)
    // from starting another login. An empty address_, as after Disconnect or before the first
    // connection, means no automatic login.
    if (address_.empty() || reopening_) return false;
    reopening_ = true;
    Log("Logging in again at " + address_ + ":" + port_);
    const std::string address = address_, port = port_;
    const bool ok = ConnectToServer(address, port);
    // A new connection measures the server's clock again (it may have been set meanwhile); when
    // the server does not tell, the offset measured before stays.
    if (ok) clockOffset_ = MeasureClockOffset().value_or(clockOffset_);
    reopening_ = false;
    // The clock request can itself fail and close the transport, so success also needs the
    // transport to be still open.
    return ok && transport_.IsOpen();
}

void TdmYhendus2006::Disconnect() {
    // The address is cleared first, so no later request logs in again by itself.
    address_.clear();
    port_.clear();
    if (!transport_.IsOpen()) return;
    transport_.SendLine("quit");
    transport_.Close();
}

BlockingLineTransport::Read TdmYhendus2006::ReadReplyLine(std::string& line) {
    // The per-line limit is shortened to whatever is left of a running reply's deadline. Example:
    // a 5000 ms line limit with 1200 ms left waits 1200 ms; with nothing left it reports Timeout
    // without reading.
    int waitMs = replyTimeoutMs_;
    if (replyDeadline_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*replyDeadline_ -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) return BlockingLineTransport::Read::Timeout;
        waitMs = static_cast<int>(std::min<int64_t>(waitMs, left.count()));
    }
    const BlockingLineTransport::Read read = transport_.ReadLine(line, waitMs);
    if (read == BlockingLineTransport::Read::Closed) Log("TCP error nr: connection closed");
    return read;
}

RequestResult TdmYhendus2006::SendRequest(char letter, const std::string& argument) {
    const ReplyKind kind = KindOf(letter);
    // After a failure, replyLines_ and lastError_ hold only this request's lines and reason.
    replyLines_.clear();
    lastError_.clear();
    auto fail = [&](RequestResult result, std::string why) {
        lastError_ = std::move(why);
        return result;
    };
    if (kind == ReplyKind::None) return fail(RequestResult::Error, std::string("request \"") + letter + "\" is not sent");
    transport_.DiscardPending();  // notices a connection the server has closed meanwhile
    // A closed transport is reopened with a fresh login before the request goes out.
    if (!transport_.IsOpen() && !Reopen()) return fail(RequestResult::Error, "not connected");
    // 'a' and 'k' always go out with argument 0, whatever the caller passed.
    const std::string line = (letter == 'a' || letter == 'k') ? std::string(1, letter) + " 0"
                                                              : std::string(1, letter) + " " + argument;
    replyLines_.clear();  // logging in again has used the list
    if (!transport_.SendLine(line)) return fail(RequestResult::Error, "connection lost");
    // The reply as a whole has a deadline, not only each of its lines.
    replyDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(requestDeadlineMs_);
    // Clears the deadline on every return path, so reads outside a request, such as the greeting
    // of a new login, use only the per-line limit.
    struct EndOfReply {
        std::optional<std::chrono::steady_clock::time_point>& deadline;
        ~EndOfReply() { deadline.reset(); }
    } endOfReply{replyDeadline_};
    size_t bytes = 0;
    for (;;) {
        std::string reply;
        const BlockingLineTransport::Read read = ReadReplyLine(reply);
        if (read == BlockingLineTransport::Read::Timeout) {
            // The rest of this reply may still come, after the next request has been sent.
            transport_.Close();
            return fail(RequestResult::Timeout, "TIMEOUT");
        }
        if (read == BlockingLineTransport::Read::Closed) {
            return fail(RequestResult::Error, "connection closed");
        }
        // bytes counts line contents only, without the line ends.
        bytes += reply.size();
        replyLines_.push_back(reply);
        // Error replies end the request at once: the text after "E " becomes lastError_, while
        // "ERR" lines are kept whole.
        if (StartsWith(reply, "E ")) return fail(RequestResult::Error, reply.substr(2));
        if (reply == "ERR" || StartsWith(reply, "ERR\"")) return fail(RequestResult::Error, reply);
        // A one-line request takes its first non-error line as the whole reply.
        if (kind == ReplyKind::OneLine) return RequestResult::Ok;
        if (reply == "OK") return RequestResult::Ok;
        // The count must equal the number of data lines before it. Example: "K A", "K B", "L 2" is
        // three lines, 2 + 1, so the count line is popped and List returns with two lines.
        if (StartsWith(reply, "L")) {
            size_t n = 0;
            if (!ParseCountLine(reply, n)) return fail(RequestResult::Error, "bad count line \"" + reply + "\"");
            if (replyLines_.size() != n + 1)
                return fail(RequestResult::Error, "count line says " + std::to_string(n) + ", " +
                                       std::to_string(replyLines_.size() - 1) + " lines came");
            replyLines_.pop_back();
            return RequestResult::List;
        }
        // Lists that never end are cut at kMaxReplyLines lines or kMaxReplyBytes bytes.
        if (replyLines_.size() > kMaxReplyLines || bytes > kMaxReplyBytes) {
            transport_.Close();  // the rest of this reply would answer the next request
            return fail(RequestResult::Error, "reply too long");
        }
    }
}

// Returns 0 when the server gives no usable time, so the local clock is then used as it is.
int TdmYhendus2006::ReadClockOffset() { return MeasureClockOffset().value_or(0); }

std::optional<int> TdmYhendus2006::MeasureClockOffset() {
    // The last blank-separated word of the reply is the server's time of day in hundredths; a
    // value outside one day is refused.
    if (SendRequest('a', "0") != RequestResult::Ok || replyLines_.empty()) return std::nullopt;
    const std::string& line = replyLines_.front();
    const size_t blank = line.find_last_of(' ');
    const int t = LenientInt(blank == std::string::npos ? std::string_view(line) : std::string_view(line).substr(blank + 1));
    if (t < 0 || t >= kHundredthsPerDay) return std::nullopt;
    return OffsetSeconds(clock_.Now(), t);
}

bool TdmYhendus2006::LoadEventInfo(tVoistlus& event) {
    // Needs an "I " line with at least seven fields; event is written only after all of them were
    // read.
    if (SendRequest('i', "0") != RequestResult::Ok || replyLines_.empty()) return false;
    const std::string& line = replyLines_.front();
    if (!StartsWith(line, "I ")) {
        lastError_ = "unexpected reply \"" + line + "\"";
        return false;
    }
    const auto f = Fields(std::string_view(line).substr(2));
    if (f.size() < 7) {
        lastError_ = "event information has " + std::to_string(f.size()) + " fields";
        return false;
    }
    tVoistlus e;
    // The race day is clamped to 0..255 and the fraction digits to 0..2.
    e.day = std::clamp(Num(f, 0), 0, 255);
    e.date = Cut(f[1], 10);
    e.place = Cut(f[2], 25);
    e.name = Cut(f[3], 50);
    // The zero time comes in seconds, is clamped to two days and is kept in hundredths: 36000
    // becomes 3600000.
    e.zeroTime = std::clamp(Num(f, 4), 0, 86400 * 2) * 100;
    e.fractionDigits = std::clamp(Num(f, 5), 0, 2);
    e.relay = f[6] == "R";
    event = e;
    return true;
}

// Keeps the lines that start with the prefix letter and strips the letter and its separator; a
// line made of just the letter gives an empty text.
std::vector<std::string> TdmYhendus2006::DataLines(char prefix) const {
    std::vector<std::string> out;
    for (const auto& l : replyLines_)
        if (!l.empty() && l[0] == prefix) out.push_back(l.size() >= 2 ? l.substr(2) : std::string());
    return out;
}

std::vector<tKlass> TdmYhendus2006::LoadClassList() {
    std::vector<tKlass> table;
    // Anything but a list reply gives an empty table; at most kMaxClasses classes are kept.
    if (SendRequest('k', "0") != RequestResult::List) return table;
    for (const auto& data : DataLines('K')) {
        if (table.size() >= static_cast<size_t>(kMaxClasses)) break;
        const auto f = Fields(data);
        tKlass k;
        k.name = Cut(Text(f, 0), 10);
        k.courseId = Num(f, 1);
        k.length = Num(f, 2);
        k.controls = Num(f, 3);
        k.climb = Num(f, 4);
        table.push_back(k);
    }
    return table;
}

bool TdmYhendus2006::LoadClassResults(int day, const std::string& className, int digits, TimeValue zeroTime,
                                      std::vector<tIndivTulemus>& entries) {
    // An "L 0" reply leaves entries as the caller passed them and still returns true; otherwise
    // entries is replaced only after the whole list was read.
    if (SendRequest('c', std::to_string(day) + ";" + className) != RequestResult::List) return false;
    if (replyLines_.empty()) return true;
    std::vector<tIndivTulemus> loaded;
    for (const auto& data : DataLines('C')) {
        if (loaded.size() >= static_cast<size_t>(kMaxRunners)) break;
        const auto f = Fields(data);
        // Lines with fewer than nine fields are skipped, and at most kMaxRunners runners are kept.
        if (f.size() < 9) continue;
        tIndivTulemus e;
        e.number = Num(f, 0);
        e.name = Cut(f[3] + " " + f[4], 20);
        e.club = Cut(f[5], 15);
        // Field 6 is the start as an offset from the zero time; finish and total are taken as
        // sent.
        e.start = CappedAdd(zeroTime, Num(f, 6));
        e.startText = ClockText(e.start, 0);
        e.finish = Num(f, 7);
        e.finishText = ClockText(e.finish, digits);
        e.total = Num(f, 8);
        // The server's no-time value is turned into the no-result value before the text is made.
        if (e.total == kNoTime) e.total = kNoResult;
        e.totalText = ResultText(e.total, digits);
        e.readoutMark = true;
        e.splitFlag = false;
        loaded.push_back(std::move(e));
    }
    entries = std::move(loaded);
    return true;
}

bool TdmYhendus2006::LoadEarlierTotals(int day, const std::string& className, std::vector<tSummaTulemus>& totals) {
    // Day 1 has no earlier days, and totals is left untouched.
    if (day < 2) return true;
    std::vector<tSummaTulemus> sums;
    // One class request is sent per earlier day, so on day 3 days 1 and 2 are read. Any failed
    // request returns false with totals unchanged.
    for (int d = 1; d < day; ++d) {
        if (SendRequest('c', std::to_string(d) + ";" + className) != RequestResult::List) return false;
        for (const auto& data : DataLines('C')) {
            const auto f = Fields(data);
            if (f.size() < 9) continue;
            const int number = Num(f, 0);
            TimeValue total = Num(f, 8);
            if (total == kNoTime) total = kNoResult;  // no result that day, as in a class load
            // Day 1 decides who is listed. A runner first met on a later day is ignored, and days
            // counts the days on which a listed runner was found.
            if (d == 1) {
                if (sums.size() >= static_cast<size_t>(kMaxRunners)) continue;
                tSummaTulemus s;
                s.number = number;
                s.earlierTotal = total;
                s.days = 1;
                sums.push_back(s);
                continue;
            }
            auto it = std::find_if(sums.begin(), sums.end(), [&](const tSummaTulemus& s) { return s.number == number; });
            if (it == sums.end()) continue;
            it->earlierTotal = StatusAdd(it->earlierTotal, total);
            ++it->days;
        }
    }
    totals = std::move(sums);
    return true;
}

void TdmYhendus2006::LoadSplitTimes(int day, std::vector<tIndivTulemus>& entries, TimeValue zeroTime) {
    // Only entries with splitFlag set are asked for, with one 'd' request each.
    for (auto& e : entries) {
        if (!e.splitFlag) continue;
        if (SendRequest('d', std::to_string(e.number) + ";" + std::to_string(day)) != RequestResult::Ok || replyLines_.empty()) {
            if (!transport_.IsOpen()) break;  // the server is gone: do not try to log in again for every runner
            continue;
        }
        const auto f = Fields(replyLines_.front());
        if (!StartsWith(replyLines_.front(), "D ")) continue;
        int n = 0;
        // Controls begin at field 10 and fill splits from index 1, with hundredths cut to whole
        // seconds and negatives marked -1. Example: "6050", "12099" and "-5" give 60, 120 and -1.
        for (size_t i = 10; i < f.size() && n < kMaxSpeakerSplits - 1; ++i) {
            const int t = LenientInt(f[i]);
            e.splits[static_cast<size_t>(++n)] = t < 0 ? -1 : t / 100;
        }
        // The reply carries the controls only; the finish closes the line.
        const TimeValue finish = f.size() > 7 ? CappedAdd(zeroTime, LenientInt(f[7])) : kNoTime;
        // The finish is added as the last split only after at least one control, and only when it
        // is a plain time below kStatusUnit.
        if (n > 0 && finish >= 0 && finish < kStatusUnit) e.splits[static_cast<size_t>(++n)] = finish / 100;
        e.splitCount = n;
    }
}

tIndivTulemus TdmYhendus2006::FindRunner(int day, const std::string& typedNumber) {
    // A number of 0 is how the caller learns that no runner was found.
    tIndivTulemus e;
    e.number = 0;
    if (SendRequest('p', typedNumber + ";" + std::to_string(day)) != RequestResult::Ok || replyLines_.empty()) return e;
    const std::string& line = replyLines_.front();
    if (!StartsWith(line, "P ")) return e;
    const auto f = Fields(std::string_view(line).substr(2));
    if (f.size() < 9) return e;
    e.number = Num(f, 0);
    e.className = Cut(f[2], 15);
    e.name = Cut(f[3] + " " + f[4], 20);
    e.club = Cut(f[5], 15);
    // Here the start is taken as sent, without adding a zero time, and every text uses two
    // fraction digits.
    e.start = Num(f, 6);
    e.startText = ClockText(e.start, 2);
    e.finish = Num(f, 7);
    e.finishText = ClockText(e.finish, 2);
    e.total = Num(f, 8);
    e.totalText = ResultText(e.total, 2);
    // Field 10 equal to "-1" marks the runner as out of competition.
    e.outOfCompetition = Text(f, 10) == "-1";
    return e;
}

bool TdmYhendus2006::LoadRelayResults(int day, const std::string& className, TimeValue zeroTime, RelayLoad& out) {
    // Only a list reply is read; out is replaced after all teams were read, and at most kMaxTeams
    // teams are kept.
    if (SendRequest('v', std::to_string(day) + ";" + className) != RequestResult::List) return false;
    RelayLoad load;
    for (const auto& data : DataLines('V')) {
        if (load.teams.size() >= static_cast<size_t>(kMaxTeams)) break;
        const auto f = Fields(data);
        if (f.size() < 6) continue;
        tVoistkTulemus t;
        t.number = Num(f, 0);
        t.teamName = Cut(f[3], 20);
        t.secondName = Cut(f[4], 15);
        t.shortText = Cut(f[5], 5);
        t.zeroTime = zeroTime;
        t.earlierTime = 0;
        bool earlierSet = false;
        TimeValue sum = 0;
        int m = 0;
        // Fields from 6 on are name and time pairs: pair k reads fields 2k+4 and 2k+5, so pair 1
        // is fields 6 and 7. An odd last field is ignored.
        const int pairs = (static_cast<int>(f.size()) - 6) / 2;
        for (int k = 1; k <= pairs; ++k) {
            const std::string& name = f[static_cast<size_t>(2 * k + 4)];
            TimeValue time = LenientInt(f[static_cast<size_t>(2 * k + 5)]);
            if (time == kNoTime) time = kNoResult;
            // A "*NOAD*" pair is not a leg: its time is added to the team's earlier time.
            if (name == "*NOAD*") {
                t.earlierTime = earlierSet ? StatusAdd(t.earlierTime, time) : time;
                earlierSet = true;
                continue;
            }
            // Legs are numbered from 1, and legs past kMaxLegs are dropped.
            if (m >= kMaxLegs) continue;
            tEtapp& leg = t.legs[static_cast<size_t>(++m)];
            leg.legTime = time;
            leg.runner = Cut(name, 25);
            sum = m == 1 ? time : StatusAdd(sum, time);
            leg.afterLeg = sum;
            // legsDone becomes the number of the last leg with a real time.
            if (time < kNoResult) t.legsDone = m;
        }
        // Overall times are filled in after the loop, because "*NOAD*" pairs may follow legs and
        // change the earlier time.
        for (int i = 1; i <= m; ++i) {
            tEtapp& leg = t.legs[static_cast<size_t>(i)];
            leg.overallAfterLeg = StatusAdd(t.earlierTime, leg.afterLeg);
        }
        t.timeToday = sum;
        t.overallTime = StatusAdd(t.earlierTime, t.timeToday);
        t.readoutMark = true;
        t.rowMark.clear();
        // maxLegs is the largest number of legs done by any team.
        load.maxLegs = std::max(load.maxLegs, t.legsDone);
        load.teams.push_back(std::move(t));
    }
    out = std::move(load);
    return true;
}

bool TdmYhendus2006::LoadCourseLegs(int day, int courseId, CourseLegs& out) {
    // Uses the first "R" line whose field 1 matches courseId; with no match it returns false and
    // leaves out untouched.
    if (SendRequest('r', std::to_string(day)) != RequestResult::List) return false;
    for (const auto& data : DataLines('R')) {
        const auto f = Fields(data);
        if (f.size() < 4 || Num(f, 1) != courseId) continue;
        CourseLegs c;
        c.courseId = courseId;
        c.length = Num(f, 2);
        const int kp = std::max(0, Num(f, 3));
        int sum = 0;
        // Leg lengths sit at fields 5, 7, 9 and onward; a control count that reaches past the
        // fields returns false.
        for (int i = 1; i <= kp; ++i) {
            const size_t at = static_cast<size_t>(3 + 2 * i);
            if (at >= f.size()) return false;
            c.legs.push_back(LenientInt(f[at]));
            sum += c.legs.back();
        }
        // A finish leg closes the list when the course length exceeds the sum. Example: a length
        // of 5200 with legs of 1500 and 2000 gets a last leg of 1700.
        if (c.length > sum) c.legs.push_back(c.length - sum);
        out = std::move(c);
        return true;
    }
    return false;
}

}  // namespace orv
