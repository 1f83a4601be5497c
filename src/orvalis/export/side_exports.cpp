// Base file for drawing, number bibs and Zarn start.
#include "orvalis/export/side_exports.h"

#include <algorithm>
#include <map>

#include "common/clock_text.h"
#include "common/code_page.h"
#include "common/replace_file.h"
#include "common/result_arith.h"
#include "common/utf8.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/statement.h"
#include "orvalis/export/export_data.h"
#include "orvalis/results/report_rows.h"
#include "orvalis/results/gather_results.h"
#include "orvalis/results/sort_results.h"

namespace orv {
namespace {

// CR LF line end that closes every row the builders below write.
constexpr const char* kEol = "\r\n";

// Each field is followed by a tab, the last one too, and the row ends in kEol: {"7", "H21"} gives
// "7\tH21\t\r\n".
std::string Tabbed(std::initializer_list<std::string> fields) {
    std::string out;
    for (const std::string& f : fields) out += f + "\t";
    return out + kEol;
}

// The totals list of every runner of the event for races 1..race, in gathering order.
ResultList GatherAllTotals(ExportData& data, int race) {
    // The totals of every class from AllRunnerClasses are appended in turn to one list, so the
    // records stay grouped by class in that order.
    ResultList list;
    for (const std::string& klass : data.AllRunnerClasses()) GatherResults(list, data, klass, ListMode::Total, race, -1, 0);
    return list;
}

// One row per Result of the race joined to its runner, in Result id order. DrawBaseText sends only
// the four per-race variants here; the default branch writes the finish time.
std::string DrawBaseRows(TdmData& tdm, int race, DrawBaseVariant variant) {
    static constexpr ColumnList kCols{"c.id", "c.number", "c.firstname", "c.lastname", "c.class", "c.club",
                                      "c.country", "r.starttime", "r.finishtime", "r.totaltime"};
    Statement s = tdm.ResultsDb().Prepare(
        "SELECT " + kCols.Sql() + " FROM \"Result\" AS r, \"Runner\" AS c "
        "WHERE c.\"id\"=r.\"runner_id\" AND r.\"eday\"=?1 ORDER BY r.\"id\"");
    s.Bind(1, race);
    // Start and finish are stored relative to the race's zero time, and AddTimeOfDay turns them
    // into time of day. A missing start or finish reaches AddTimeOfDay as -1, and a missing day
    // result is written as -1.
    const int zero = tdm.ZeroTime(race, true);
    std::string out;
    while (s.Step()) {
        std::string value;
        switch (variant) {
            case DrawBaseVariant::Number: value = std::to_string(s.Int(kCols["number"])); break;
            case DrawBaseVariant::StartTime:
                value = std::to_string(AddTimeOfDay(s.IntOr(kCols["starttime"], -1), zero));
                break;
            case DrawBaseVariant::DayResult: value = std::to_string(s.IntOr(kCols["totaltime"], -1)); break;
            default: value = std::to_string(AddTimeOfDay(s.IntOr(kCols["finishtime"], -1), zero)); break;
        }
        // Field order of every drawing row: id, the chosen value, class, first name, last name,
        // club, country.
        out += Tabbed({std::to_string(s.Int(kCols["id"])), value, s.Text(kCols["class"]), s.Text(kCols["firstname"]),
                       s.Text(kCols["lastname"]), s.Text(kCols["club"]), s.Text(kCols["country"])});
    }
    return out;
}

// The total is times[0] of each gathered record. A record whose runner id has no runner row is
// skipped rather than written with empty fields.
std::string TotalRows(ExportData& data, int race) {
    std::string out;
    for (const tResult& rec : GatherAllTotals(data, race).records) {
        const RunnerRow* r = data.Runner(rec.id);
        if (!r) continue;
        out += Tabbed({std::to_string(rec.id), std::to_string(rec.times[0].time), r->class_, r->firstname, r->lastname,
                       r->club, r->country});
    }
    return out;
}

// Splits the event into finals by the first letter of the class. The record's klass is overwritten
// with that one-character prefix (empty when the runner is missing), so "H21" and "H35" compete in
// the same "H" group.
std::string AbcFinalRows(ExportData& data, int race, int q) {
    ResultList list = GatherAllTotals(data, race);
    for (tResult& rec : list.records) {
        const RunnerRow* r = data.Runner(rec.id);
        rec.klass = Utf8Left(r ? r->class_ : std::string(), 1);
    }
    // The exchange sort on (letter, total, race result): equal keys never swap.
    std::vector<std::string> distinctLetters;
    // Keys are built from ranks, not raw values. The letter's index among the sorted distinct
    // letters goes in the high 32 bits, and the index of (total, race result) among the sorted
    // distinct pairs goes in the low bits, so comparing keys compares letter, then total, then
    // race result. Example: letters D and H give D=0 and H=1, and an H runner whose pair has index
    // 2 gets key (1<<32)|2. Equal pairs share an index and therefore a key.
    std::vector<std::pair<int, int>> pairs;
    for (const tResult& rec : list.records) {
        distinctLetters.push_back(rec.klass);
        pairs.emplace_back(rec.times[0].time, rec.times[race].time);
    }
    std::sort(distinctLetters.begin(), distinctLetters.end());
    distinctLetters.erase(std::unique(distinctLetters.begin(), distinctLetters.end()), distinctLetters.end());
    std::vector<std::pair<int, int>> sortedPairs = pairs;
    std::sort(sortedPairs.begin(), sortedPairs.end());
    sortedPairs.erase(std::unique(sortedPairs.begin(), sortedPairs.end()), sortedPairs.end());
    std::vector<int64_t> keys;
    for (size_t i = 0; i < list.records.size(); ++i) {
        const int64_t letter = std::lower_bound(distinctLetters.begin(), distinctLetters.end(), list.records[i].klass) -
                               distinctLetters.begin();
        const int64_t pair = std::lower_bound(sortedPairs.begin(), sortedPairs.end(), pairs[i]) - sortedPairs.begin();
        keys.push_back((letter << 32) | pair);
    }
    const std::vector<int> order = ExchangeSortOrder(std::move(keys));

    std::string out;
    // g is the runner's place within its letter group, counted from 0. The first record gives
    // -1+1=0, and a change of letter resets it to 0. Runners skipped below are counted too.
    int g = -1;
    const std::string* previous = nullptr;
    for (int index : order) {
        const tResult& rec = list.records[static_cast<size_t>(index)];
        g = previous && *previous != rec.klass ? 0 : g + 1;
        previous = &rec.klass;
        const RunnerRow* r = data.Runner(rec.id);
        if (!r) continue;
        // Past the A and B finals, only runners whose class is the letter plus "21" (for example
        // "H21") are kept for C; the others are left out.
        if (g >= 2 * q && r->class_ != rec.klass + "21") continue;
        // With q=6, places 0..5 go to A, 6..11 to B and 12 on to C, so the class written is, for
        // example, "HA".
        const char final = g < q ? 'A' : g < 2 * q ? 'B' : 'C';
        // A and B rows leave the first field empty, while C rows carry the total there. The
        // third-last field is 1001 plus the place within the final: q=6 and g=8 give 1003.
        out += (g < 2 * q ? std::string() : std::to_string(rec.times[0].time)) + ";" + r->firstname + ";" +
               r->lastname + ";" + r->chipnr + ";" + r->sex + ";" + rec.klass + final + ";" + r->club + ";" +
               r->country + ";0;" + std::to_string(r->number) + ";" + std::to_string(1001 + g % q) + ";00:00:00" + kEol;
    }
    return out;
}

}  // namespace

// The finalists check applies only to the AB+C variant. Number, StartTime, DayResult and
// FinishTime read the Result table directly; Total and AbcFinal need the gathered totals and build
// an ExportData for them.
std::string DrawBaseText(TdmData& tdm, int race, DrawBaseVariant variant, int finalists) {
    if (variant == DrawBaseVariant::AbcFinal && finalists < 1)
        throw SideExportError("The number of runners per final must be at least 1");
    if (variant != DrawBaseVariant::Total && variant != DrawBaseVariant::AbcFinal)
        return DrawBaseRows(tdm, race, variant);
    ExportData data(tdm);
    return variant == DrawBaseVariant::Total ? TotalRows(data, race) : AbcFinalRows(data, race, finalists);
}

// Whole kilometres come from integer division. The remainder is zero-padded to three digits by
// adding 1000 and dropping the leading 1, then its trailing zeros are stripped. For 4050 that
// gives "4", rest 50, "1050", "050", "05", so "4.05". A remainder of 0 writes no point.
std::string KilometreText(int64_t metres) {
    std::string out = std::to_string(metres / 1000);
    int64_t rest = metres % 1000;
    if (rest < 0) rest = -rest;
    if (rest != 0) {
        std::string frac = std::to_string(1000 + rest).substr(1);
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        out += "." + frac;
    }
    return out;
}

// The header has the eight runner columns, then six per race (D<n>;Start;StarNr;ToStart;KM;KP).
// For every race each row writes "d.;", the start field and the four course fields. When the
// runner has no result for a race, only the "d.;" field is written for it.
std::string NumberBibsText(TdmData& tdm, const std::vector<std::string>& classes, int races, int startFracLen) {
    std::string out = "firstname;lastname;club;country;class;number;chipnr;codestr;";
    for (int d = 1; d <= races; ++d) out += "D" + std::to_string(d) + ";Start;StarNr;ToStart;KM;KP;";
    out += kEol;
    std::map<int, int> zero;
    // Zero times are read once per race, not once per runner.
    for (int d = 1; d <= races; ++d) zero[d] = tdm.ZeroTime(d, true);
    Database& db = tdm.ResultsDb();
    // The runner columns the file writes as they stand, in its order, then the id.
    static constexpr ColumnList kWritten{"firstname", "lastname", "club", "country", "class", "number", "chipnr",
                                         "codestr"};
    // id comes after the written columns, so query columns 0..Count()-1 are exactly the written
    // ones, and the row loop can index them by position.
    static constexpr auto kRunnerCols = kWritten + ColumnList{"id"};
    static constexpr ColumnList kResultCols{"starttime", "coursenr"};
    static constexpr ColumnList kCourseCols{"startnr", "to_start_m", "km", "kp"};
    Statement runners = db.Prepare("SELECT " + kRunnerCols.Sql() +
                                   " FROM \"Runner\" WHERE \"class\"=?1 ORDER BY \"number\", \"id\"");
    Statement result = db.Prepare("SELECT " + kResultCols.Sql() +
                                  " FROM \"Result\" WHERE \"runner_id\"=?1 AND \"eday\"=?2 ORDER BY \"id\" LIMIT 1");
    Statement course = db.Prepare("SELECT " + kCourseCols.Sql() +
                                  " FROM \"Course\" WHERE \"coursenr\"=?1 ORDER BY \"id\" LIMIT 1");
    // The course fields of a course number, read once: many runners share a course.
    std::map<int, std::string> courseFields;
    // Fields are cached per course number. A course number with no Course row caches an empty
    // string, so that race's fields end after the start field. The returned reference stays valid
    // because std::map does not move its nodes on later inserts.
    auto fieldsOf = [&](int coursenr) -> const std::string& {
        auto it = courseFields.find(coursenr);
        if (it != courseFields.end()) return it->second;
        std::string text;
        // The one prepared statement is reset and rebound for each lookup; runners is reused the
        // same way per class, and result per runner and race.
        course.Reset(true);
        course.Bind(1, coursenr);
        if (course.Step())
            text = std::to_string(course.Int(kCourseCols["startnr"])) + ";" + course.Text(kCourseCols["to_start_m"]) +
                   ";" + KilometreText(course.Int64(kCourseCols["km"])) + ";" +
                   std::to_string(course.Int(kCourseCols["kp"])) + ";";
        return courseFields.emplace(coursenr, std::move(text)).first->second;
    };
    for (const std::string& klass : classes) {
        runners.Reset(true);
        runners.Bind(1, klass);
        while (runners.Step()) {
            for (int c = 0; c < kWritten.Count(); ++c) out += runners.Text(c) + ";";
            for (int d = 1; d <= races; ++d) {
                out += std::to_string(d) + ".;";
                result.Reset(true);
                result.Bind(1, runners.Int(kRunnerCols["id"])).Bind(2, d);
                if (!result.Step()) continue;
                // A null start reads as -1. Only 0 <= start < kStatusUnit is written as a clock
                // time; otherwise the Start field is left empty, but its separator is still
                // written.
                const int64_t start = result.Int64Or(kResultCols["starttime"], -1);
                if (start >= 0 && start < kStatusUnit)
                    out += TimeToClockStr(AddTimeOfDay(static_cast<int>(start), zero[d]), startFracLen);
                out += ";";
                out += fieldsOf(result.Int(kResultCols["coursenr"]));
            }
            out += kEol;
        }
    }
    return out;
}

// Start list of the race: only results with starttime > -1, ordered by start time and then result
// id, each row ending in ";" and kEol.
std::string ZarnStartText(TdmData& tdm, int race, const std::vector<std::string>& classes, int idChoice) {
    static constexpr ColumnList kCols{"c.id", "c.codenr", "c.number", "c.chipnr", "c.firstname", "c.lastname",
                                      "c.club", "c.class", "r.starttime"};
    // 1 selects the runner id, 2 selects codenr, and any other value selects the bib number.
    const int idColumn = idChoice == 1 ? kCols["id"] : idChoice == 2 ? kCols["codenr"] : kCols["number"];
    std::string sql = "SELECT " + kCols.Sql() +
                      " FROM \"Result\" AS r, \"Runner\" AS c WHERE c.\"id\"=r.\"runner_id\" AND r.\"starttime\">-1 "
                      "AND r.\"eday\"=?1";
    // Class names are bound, never pasted into the SQL. The placeholders start at ?2 because ?1 is
    // the race, so two classes add IN (?2,?3).
    if (!classes.empty()) {
        sql += " AND c.\"class\" IN (";
        for (size_t i = 0; i < classes.size(); ++i) sql += (i ? ",?" : "?") + std::to_string(i + 2);
        sql += ")";
    }
    sql += " ORDER BY r.\"starttime\", r.\"id\"";
    Statement s = tdm.ResultsDb().Prepare(sql);
    s.Bind(1, race);
    for (size_t i = 0; i < classes.size(); ++i) s.Bind(static_cast<int>(i) + 2, classes[i]);
    const int zero = tdm.ZeroTime(race, true);
    std::string out;
    while (s.Step()) {
        // The stored start is relative to the race's zero time and is written as time of day.
        const int start = static_cast<int>(s.Int64(kCols["starttime"]));
        out += s.Text(idColumn) + ";" + s.Text(kCols["chipnr"]) + ";" + s.Text(kCols["firstname"]) + ";" +
               s.Text(kCols["lastname"]) + ";" + s.Text(kCols["club"]) + ";" + s.Text(kCols["class"]) + ";" +
               TimeToClockStr(AddTimeOfDay(start, zero), 0) + ";" + kEol;
    }
    return out;
}

// The whole byte string is built before ReplaceFile is called, so a character the code page cannot
// hold throws SideExportError before the file is touched. Utf8WithBom writes the text unchanged
// after the three UTF-8 BOM bytes. Both library errors are rethrown as SideExportError, so callers
// see that one type.
void WriteSideExport(const std::string& path, const std::string& text, SideFileEncoding encoding,
                     const std::string& codePage) {
    std::string bytes;
    try {
        bytes = encoding == SideFileEncoding::Utf8WithBom ? "\xEF\xBB\xBF" + text : Utf8ToCodePage(text, codePage);
    } catch (const CodePageError& e) {
        throw SideExportError(std::string("The file is not written: ") + e.what());
    }
    try {
        ReplaceFile(path, bytes);
    } catch (const FileWriteError& e) {
        throw SideExportError(e.what());
    }
}

}  // namespace orv
