// Field-by-field mapping of every record onto its table's columns. One Visit function per
// record lists the fields in column order; three visitors turn it into values, back into a
// record, and into the list of field kinds that the tests compare with the schema.
#include "orvalis/db/row_values.h"

#include <sqlite3.h>

#include "common/lenient_int.h"
#include "orvalis/db/statement.h"

namespace orv {

namespace {

// Field kinds as seen by the visitors. A plain int may be any integer column.
enum class Kind { Int, Int64, Bool, Text, Date, Time, DateTime };

// Appends one value per visited field, in visiting order: every integer kind, bool included (1 or
// 0), becomes int64, and an empty optional becomes NULL. A filled optional<int> is always
// formatted as a time of day, so that type must not be used for other fields.
struct ToValues {
    RowValues out;
    void operator()(const int& v) { out.emplace_back(int64_t{v}); }
    void operator()(const int64_t& v) { out.emplace_back(v); }
    void operator()(const bool& v) { out.emplace_back(int64_t{v ? 1 : 0}); }
    void operator()(const std::string& v) { out.emplace_back(v); }
    void operator()(const std::optional<Date>& v) {
        if (v) out.emplace_back(FormatDate(*v)); else out.emplace_back(std::monostate{});
    }
    void operator()(const std::optional<int>& v) {
        if (v) out.emplace_back(FormatTimeOfDay(*v)); else out.emplace_back(std::monostate{});
    }
    void operator()(const std::optional<LocalDateTime>& v) {
        if (v) out.emplace_back(FormatDateTime(*v)); else out.emplace_back(std::monostate{});
    }
};

// Integers pass through, texts go through LenientInt64, and NULL reads as 0.
int64_t AsInt(const DbValue& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return *i;
    if (auto* s = std::get_if<std::string>(&v)) return LenientInt64(*s);
    return 0;
}
// Integers give their decimal text; NULL gives an empty string.
std::string AsText(const DbValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    return {};
}

// Walks the values with cursor i in the same field order. Past the end of the list, Next hands out
// a static NULL, so the fields of a short list become 0, empty or nullopt rather than keeping
// earlier contents.
struct FromValuesV {
    const RowValues& in;
    size_t i = 0;
    const DbValue& Next() {
        static const DbValue kNull;
        return i < in.size() ? in[i++] : kNull;
    }
    // Narrows with static_cast, so an int64 beyond the int range does not keep its value.
    void operator()(int& v) { v = static_cast<int>(AsInt(Next())); }
    void operator()(int64_t& v) { v = AsInt(Next()); }
    void operator()(bool& v) { v = AsInt(Next()) != 0; }
    void operator()(std::string& v) { v = AsText(Next()); }
    void operator()(std::optional<Date>& v) {
        const DbValue& x = Next();
        // Only NULL gives nullopt; an integer value is parsed through its decimal text.
        v = std::holds_alternative<std::monostate>(x) ? std::nullopt : ParseDate(AsText(x));
    }
    void operator()(std::optional<int>& v) {
        const DbValue& x = Next();
        v = std::holds_alternative<std::monostate>(x) ? std::nullopt : ParseTimeOfDay(AsText(x));
    }
    void operator()(std::optional<LocalDateTime>& v) {
        const DbValue& x = Next();
        v = std::holds_alternative<std::monostate>(x) ? std::nullopt : ParseDateTime(AsText(x));
    }
};

// Records one Kind per field, in the visiting order, without reading any value.
struct KindsV {
    std::vector<Kind> out;
    void operator()(const int&) { out.push_back(Kind::Int); }
    void operator()(const int64_t&) { out.push_back(Kind::Int64); }
    void operator()(const bool&) { out.push_back(Kind::Bool); }
    void operator()(const std::string&) { out.push_back(Kind::Text); }
    void operator()(const std::optional<Date>&) { out.push_back(Kind::Date); }
    void operator()(const std::optional<int>&) { out.push_back(Kind::Time); }
    void operator()(const std::optional<LocalDateTime>&) { out.push_back(Kind::DateTime); }
};

// The deleted primary template makes Visit on a record type without its own overload a compile
// error.
template <class R, class V>
void Visit(R& r, V& v) = delete;

// Stripping const lets one field list serve const records (ToValues, KindsV) and writable ones
// (FromValuesV).
template <class R, class V>
    requires std::is_same_v<std::remove_const_t<R>, EventRow>
void Visit(R& r, V& v) {
    // The call order must match the column order of the schema's Event table; a field added here
    // needs its column at the same position there.
    v(r.eday); v(r.name); v(r.place); v(r.edate); v(r.etime); v(r.coursemaster); v(r.maxtime);
}

template <class R, class V>
    requires std::is_same_v<std::remove_const_t<R>, ClassRow>
void Visit(R& r, V& v) {
    v(r.id); v(r.name); v(r.shortname); v(r.fryear); v(r.toyear); v(r.fee1); v(r.fee2); v(r.feedate1);
    v(r.feedate2); v(r.rankingname); v(r.prizes); v(r.sex);
}

template <class R, class V>
    requires std::is_same_v<std::remove_const_t<R>, ClassDayRow>
void Visit(R& r, V& v) {
    v(r.id); v(r.eday); v(r.class_id); v(r.course_id); v(r.starttime); v(r.ready); v(r.grp_order);
    v(r.interval); v(r.DrawDate);
}

template <class R, class V>
    requires std::is_same_v<std::remove_const_t<R>, CourseRow>
void Visit(R& r, V& v) {
    // The order follows CourseTable: 11 fixed fields, then c1..c65, l1..l65, courseDescript and
    // n1..n65 in blocks, then l, c, n interleaved per control from 66.
    v(r.id); v(r.name); v(r.km); v(r.kp); v(r.climb); v(r.eday); v(r.open); v(r.marked); v(r.coursenr);
    v(r.to_start_m); v(r.startnr);
    for (int i = 1; i <= 65; ++i) v(r.c[i]);
    for (int i = 1; i <= 65; ++i) v(r.l[i]);
    v(r.courseDescript);
    for (int i = 1; i <= 65; ++i) v(r.n[i]);
    for (int i = 66; i <= kMaxControls; ++i) {
        v(r.l[i]); v(r.c[i]); v(r.n[i]);
    }
    // The extra leg sits after the last control; the schema names this column "l106", so the two
    // agree only while kMaxControls + 1 is 106.
    v(r.l[kMaxControls + 1]);
}

template <class R, class V>
    requires std::is_same_v<std::remove_const_t<R>, RunnerRow>
void Visit(R& r, V& v) {
    v(r.id); v(r.firstname); v(r.lastname); v(r.codenr); v(r.codestr); v(r.chipnr); v(r.birthday);
    v(r.class_); v(r.club); v(r.country); v(r.personalnr); v(r.address1); v(r.address2); v(r.zip);
    v(r.postcountry); v(r.fee); v(r.entrydate); v(r.feedate); v(r.chip_rent); v(r.group); v(r.email);
    v(r.send_email); v(r.sex); v(r.bankref); v(r.phone); v(r.contact_phone); v(r.organization);
    v(r.startdays); v(r.resultlevel); v(r.ChipRentFee); v(r.RunnerNote); v(r.number);
}

template <class R, class V>
    requires std::is_same_v<std::remove_const_t<R>, ResultRow>
void Visit(R& r, V& v) {
    v(r.id); v(r.runner_id); v(r.number); v(r.eday); v(r.chip_type); v(r.class_); v(r.coursenr);
    v(r.starttime); v(r.finishtime); v(r.time); v(r.status); v(r.oob); v(r.points); v(r.penalty);
    v(r.totaltime); v(r.place); v(r.checktime); v(r.datatime);
    // Three values per split, nr, time and status, matching the schema's c_<n>_nr, c_<n>_time and
    // c_<n>_status columns.
    for (int n = 1; n <= kMaxSplits; ++n) {
        v(r.splits[n].nr); v(r.splits[n].time); v(r.splits[n].status);
    }
}

template <class R, class V>
    requires std::is_same_v<std::remove_const_t<R>, RunnerdbRow>
void Visit(R& r, V& v) {
    v(r.id); v(r.firstname); v(r.lastname); v(r.codenr); v(r.codestr); v(r.chipnr); v(r.birthday);
    v(r.class_); v(r.club); v(r.country); v(r.personalnr); v(r.address1); v(r.address2); v(r.zip);
    v(r.postcountry); v(r.group); v(r.email); v(r.send_email); v(r.sex); v(r.licencedate); v(r.phone);
    v(r.organization);
}

template <class R>
RowValues Values(const R& r) {
    ToValues v;
    Visit(r, v);
    return std::move(v.out);
}

template <class R>
void From(const RowValues& values, R& r) {
    // The visitor keeps a reference to values, so the list must outlive the call; fields are
    // filled strictly in visiting order.
    FromValuesV v{values};
    Visit(r, v);
}

template <class R>
std::vector<ColumnType> Kinds(const R& r) {
    KindsV v;
    Visit(r, v);
    // The mapping is by C++ field type, not by the schema: an id in an AutoInc column reports
    // Int32, a Currency fee reports Int64, and the Memo RunnerNote reports Text.
    std::vector<ColumnType> out;
    for (Kind k : v.out) {
        switch (k) {
            case Kind::Int: out.push_back(ColumnType::Int32); break;
            case Kind::Int64: out.push_back(ColumnType::Int64); break;
            case Kind::Bool: out.push_back(ColumnType::Bool); break;
            case Kind::Text: out.push_back(ColumnType::Text); break;
            case Kind::Date: out.push_back(ColumnType::Date); break;
            case Kind::Time: out.push_back(ColumnType::Time); break;
            case Kind::DateTime: out.push_back(ColumnType::DateTime); break;
        }
    }
    return out;
}

}  // namespace

// Concrete overloads give the header a fixed set of record types, while the templates stay local
// to this file.
RowValues ValuesOf(const EventRow& r) { return Values(r); }
RowValues ValuesOf(const ClassRow& r) { return Values(r); }
RowValues ValuesOf(const ClassDayRow& r) { return Values(r); }
RowValues ValuesOf(const CourseRow& r) { return Values(r); }
RowValues ValuesOf(const RunnerRow& r) { return Values(r); }
RowValues ValuesOf(const ResultRow& r) { return Values(r); }
RowValues ValuesOf(const RunnerdbRow& r) { return Values(r); }

void FromValues(const RowValues& v, EventRow& r) { From(v, r); }
void FromValues(const RowValues& v, ClassRow& r) { From(v, r); }
void FromValues(const RowValues& v, ClassDayRow& r) { From(v, r); }
void FromValues(const RowValues& v, CourseRow& r) { From(v, r); }
void FromValues(const RowValues& v, RunnerRow& r) { From(v, r); }
void FromValues(const RowValues& v, ResultRow& r) { From(v, r); }
void FromValues(const RowValues& v, RunnerdbRow& r) { From(v, r); }

std::vector<ColumnType> FieldKinds(const EventRow& r) { return Kinds(r); }
std::vector<ColumnType> FieldKinds(const ClassRow& r) { return Kinds(r); }
std::vector<ColumnType> FieldKinds(const ClassDayRow& r) { return Kinds(r); }
std::vector<ColumnType> FieldKinds(const CourseRow& r) { return Kinds(r); }
std::vector<ColumnType> FieldKinds(const RunnerRow& r) { return Kinds(r); }
std::vector<ColumnType> FieldKinds(const ResultRow& r) { return Kinds(r); }
std::vector<ColumnType> FieldKinds(const RunnerdbRow& r) { return Kinds(r); }

// Expects the columns of "SELECT *" in schema order, since the values are later assigned to fields
// by position alone.
RowValues ReadValues(const Statement& s, const TableDef& table) {
    RowValues out;
    // Extra result columns are ignored; if the statement has fewer columns than the schema, the
    // missing trailing fields get FromValuesV's defaults.
    const int n = std::min<int>(s.ColumnCount(), static_cast<int>(table.columns.size()));
    out.reserve(static_cast<size_t>(n));
    sqlite3_stmt* h = s.Handle();
    for (int i = 0; i < n; ++i) {
        // NULL becomes monostate, INTEGER and FLOAT are read with sqlite3_column_int64, and any
        // other type (text or blob) is read as text.
        switch (sqlite3_column_type(h, i)) {
            case SQLITE_NULL: out.emplace_back(std::monostate{}); break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: out.emplace_back(static_cast<int64_t>(sqlite3_column_int64(h, i))); break;
            default: out.emplace_back(s.Text(i)); break;
        }
    }
    return out;
}

}  // namespace orv
