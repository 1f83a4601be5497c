// Split lines: walks the control entries once, keeping the previous split, the time of the last control
// in order (for the speed of a leg) and the position in the leg-length list.
#include "tessil/print/split_lines.h"

#include "common/si_time_text.h"

namespace orv {

namespace {

constexpr const char* kUnreadable = "KP->[R]";

class SplitWalker {
public:
    SplitWalker(const TicketInput& in, const SplitFormats& f)
        : in_(in), f_(f), speedOn_(f.withSpeed && in.speed != SpeedOption::None) {}

    SplitLines Run() {
        SplitLines out;
        int m = 0;
        for (const TicketPunch& e : in_.record.punches) {
            ++m;
            out.controls.push_back(Control(m, e));
        }
        const TicketRecord& r = in_.record;
        if (!HasTicketTime(r.finishTime)) return out;
        const int32_t f = HasTicketTime(r.startTime) ? r.finishTime - r.startTime : r.finishTime;
        const int legLength = LengthHere();
        out.finish = FormatFields(f_.finish, {FormatClock(-1, f), LegText(f), SpeedText(f - last_, legLength, last_ >= 0)});
        total_ += legLength;
        if (complete_ && speedOn_ && total_ > 0 && f > 0) out.overall = Overall(f);
        return out;
    }

private:
    std::string Control(int m, const TicketPunch& e) {
        const std::string mark(1, e.mark);
        if (e.time >= kStarsTime) {
            // The time is unknown: no split, no leg, and the next leg has no start either.
            const std::string line = FormatFields(f_.unreadable, {m, mark, e.code, std::string(kUnreadable), Blank()});
            Count(e);
            last_ = -1;
            previous_ = -1;
            return line;
        }
        const TicketRecord& r = in_.record;
        const int32_t s = HasTicketTime(r.startTime) ? e.time - r.startTime : e.time;
        const std::string speed = SpeedText(s - last_, LengthHere(), e.mark == '+' && last_ >= 0);
        const std::string line = FormatFields(f_.split, {m, mark, e.code, FormatClock(-1, s), LegText(s), speed});
        Count(e);
        if (e.mark == '-' || e.mark == '?') last_ = -1;
        if (e.mark == '+') last_ = s;
        previous_ = s;
        return line;
    }

    // A control of the course ('+' or '-') takes its leg length; a missing one makes the course incomplete.
    void Count(const TicketPunch& e) {
        if (e.mark != '+' && e.mark != '-') return;
        total_ += LengthHere();
        ++position_;
        if (e.mark == '-') complete_ = false;
    }

    int LengthHere() const {
        return position_ < in_.legLengths.size() ? in_.legLengths[position_] : 0;
    }

    std::string LegText(int32_t split) const { return previous_ < 0 ? std::string() : FormatMinSec(split - previous_); }

    std::string Blank() const {
        if (!speedOn_) return {};
        const std::string& unit = in_.speed == SpeedOption::Kmh ? f_.kmhText : f_.minkmText;
        return std::string(unit.size() + 5, ' ');
    }

    std::string SpeedText(int32_t seconds, int metres, bool applies) const {
        if (!speedOn_ || in_.legLengths.empty() || !applies || metres <= 0 || seconds <= 0) return Blank();
        if (in_.speed == SpeedOption::Kmh)
            return FormatFields("%5.2f%s", {metres * 36.0 / (seconds * 10.0), f_.kmhText});
        return FormatFields("%5s%s", {FormatSignedMinSec(false, seconds * 1000.0 / metres), f_.minkmText});
    }

    std::string Overall(int32_t f) const {
        if (in_.speed == SpeedOption::Kmh) return FormatFields(f_.overallKmh, {total_ * 36.0 / (f * 10.0), f_.kmhText});
        return FormatFields(f_.overallMinKm, {FormatSignedMinSec(false, f * 1000.0 / total_), f_.minkmText});
    }

    const TicketInput& in_;
    const SplitFormats& f_;
    const bool speedOn_;
    int32_t previous_ = 0;  // the previous split; negative when unknown
    int32_t last_ = 0;      // the split of the last control in order; negative when the chain is broken
    size_t position_ = 0;   // position in the leg-length list
    int total_ = 0;         // metres of the course so far
    bool complete_ = true;
};

}  // namespace

SplitLines BuildSplitLines(const TicketInput& in, const SplitFormats& f) { return SplitWalker(in, f).Run(); }

}  // namespace orv
