// Text form and row reading of a result row's readout part.
#include "orvalis/server/result_snapshot.h"

#include "common/errors.h"
#include "common/lenient_int.h"
#include "common/line_split.h"
#include "common/match_punches.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/schema.h"

namespace orv {
namespace {

// Converts a stored 64-bit time to the int32 that Evaluation holds, throwing RangeError instead of
// wrapping; for example 3000000000 throws, while -1 (no time) passes unchanged.
int32_t Narrow(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) throw RangeError("stored time out of range: " + std::to_string(v));
    return static_cast<int32_t>(v);
}

// Accepts an optional leading minus followed by at least one digit, so "" and "-" are rejected,
// "+5" and " 5" are rejected, and leading zeros such as "007" are accepted.
bool IsNumber(std::string_view s) {
    size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

}  // namespace

// The text is the seven head values, then the split count, then one code;time;status triple per
// split, all joined by ';'; for example one split (31, 120, 0) on a default snapshot gives
// "0;-1;-1;-1;-1;0;9;1;31;120;0", eleven fields.
std::string EncodeSnapshot(const ResultSnapshot& s) {
    std::string out;
    auto add = [&out](int64_t v) {
        // The separator goes before every value but the first; out is empty only then, because
        // std::to_string never returns an empty text.
        if (!out.empty()) out += ';';
        out += std::to_string(v);
    };
    for (int64_t v : {s.checktime, s.start, s.finish, s.time, s.total, int64_t{s.penalty}, int64_t{s.status}}) add(v);
    add(static_cast<int64_t>(s.splits.size()));
    for (const SplitValue& e : s.splits) {
        add(e.code);
        add(e.time);
        add(e.status);
    }
    return out;
}

std::optional<ResultSnapshot> DecodeSnapshot(std::string_view text) {
    std::vector<std::string> f;
    // At least eight fields are needed, the seven head values plus the split count; a failing
    // split also rejects the text.
    if (!SplitFields(text, f, 8 + 3 * kMaxSplits) || f.size() < 8) return std::nullopt;
    for (const std::string& v : f)
        if (!IsNumber(v) || v.size() > 18) return std::nullopt;  // 18 digits always fit
    auto num = [&f](size_t i) { return std::stoll(f[i]); };
    ResultSnapshot s;
    s.checktime = num(0);
    s.start = num(1);
    s.finish = num(2);
    s.time = num(3);
    s.total = num(4);
    s.penalty = static_cast<int>(num(5));
    s.status = static_cast<int>(num(6));
    const long long n = num(7);
    // The count must lie in 0..kMaxSplits and match the field total exactly; n = 2 needs 8 + 3*2 =
    // 14 fields, so a missing or extra field rejects the whole text.
    if (n < 0 || n > kMaxSplits || f.size() != 8 + 3 * static_cast<size_t>(n)) return std::nullopt;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        const size_t b = 8 + 3 * i;
        // Triple i starts at field 8 + 3*i in the order code, time, status; the second triple (i =
        // 1) is fields 11, 12 and 13.
        s.splits.push_back({static_cast<int32_t>(num(b)), num(b + 1), static_cast<int>(num(b + 2))});
    }
    return s;
}

// The row's own columns; the split triples follow them.
constexpr ColumnList kSnapshotColumns{"checktime", "starttime", "finishtime", "time", "totaltime", "penalty",
                                      "status"};

// Built once, on the first call; the seven head columns come first and split n's c_n_nr, c_n_time
// and c_n_status follow in slot order, which is the layout ReadSnapshotRow indexes by position.
const std::string& SnapshotSelectSql() {
    static const std::string sql = [] {
        std::string s = "SELECT " + kSnapshotColumns.Sql();
        for (int n = 1; n <= kMaxSplits; ++n) {
            const std::string p = "c_" + std::to_string(n) + "_";
            s += ", " + p + "nr, " + p + "time, " + p + "status";
        }
        return s + " FROM Result WHERE id=?";
    }();
    return sql;
}

// NULL columns read as the same defaults ResultSnapshot declares, so a NULL row part and a default
// snapshot compare equal.
ResultSnapshot ReadSnapshotRow(const Statement& st) {
    ResultSnapshot s;
    constexpr const auto& c = kSnapshotColumns;
    s.checktime = st.Int64Or(c["checktime"], 0);
    s.start = st.Int64Or(c["starttime"], -1);
    s.finish = st.Int64Or(c["finishtime"], -1);
    s.time = st.Int64Or(c["time"], -1);
    s.total = st.Int64Or(c["totaltime"], -1);
    s.penalty = st.IntOr(c["penalty"], 0);
    s.status = st.IntOr(c["status"], 9);
    for (int n = 0; n < kMaxSplits; ++n) {
        // The triples start right after the seven head columns, so slot n begins at column 7 + 3n;
        // slot 0 is columns 7, 8 and 9.
        const int b = c.Count() + 3 * n;
        const SplitValue e{st.IntOr(b, 0), st.Int64Or(b + 1, -1), st.IntOr(b + 2, kPunchUnused)};
        // Reading stops at the first slot with code 0 and status kPunchUnused, so later slots are
        // not read even when they hold data.
        if (e.status == kPunchUnused && e.code == 0) break;
        s.splits.push_back(e);
    }
    return s;
}

// Each of the four times goes through Narrow, so one out-of-range stored value throws and no
// Evaluation is built; checktime is copied unchanged.
Evaluation EvaluationOf(const ResultSnapshot& s) {
    Evaluation ev;
    ev.checktime = s.checktime;
    ev.start = Narrow(s.start);
    ev.finish = Narrow(s.finish);
    ev.time = Narrow(s.time);
    ev.total = Narrow(s.total);
    ev.penalty = s.penalty;
    ev.status = s.status;
    ev.splits = s.splits;
    return ev;
}

// Aggregate initialisation is positional and follows ResultSnapshot's member order: checktime,
// start, finish, time, total, penalty, status, splits.
ResultSnapshot SnapshotOf(const Evaluation& ev) {
    return {ev.checktime, ev.start, ev.finish, ev.time, ev.total, ev.penalty, ev.status, ev.splits};
}

}  // namespace orv
