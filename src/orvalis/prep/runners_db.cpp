// Runners database look-ups and the competitor list merge.
#include "orvalis/prep/runners_db.h"

#include <pugixml.hpp>

#include "common/errors.h"
#include "common/iso_date.h"
#include "common/lenient_int.h"
#include "orvalis/db/row_values.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/table_writer.h"
#include "orvalis/db/transaction.h"
#include "orvalis/prep/competitor_envelope.h"
#include "orvalis/prep/entry_file.h"
#include "orvalis/prep/entry_import.h"
#include "orvalis/prep/field_filter.h"
#include "orvalis/prep/xml_load.h"

namespace orv {

namespace {

// Runnerdb's table definition, used by every reader and writer in this file.
const TableDef& Table() { return TableByName(kRunnerdbTable); }

// Resolves a Runnerdb column for the filters and copies. A name that is not a Runnerdb column
// throws.
const ColumnDef& Column(const std::string& field) { return FilterColumn(Table(), field); }

// A limit of 0 reads every row. The limit is tested before Step, so no row beyond it is fetched.
std::vector<RunnerdbRow> ReadRows(Statement& s, size_t limit) {
    std::vector<RunnerdbRow> out;
    while ((limit == 0 || out.size() < limit) && s.Step()) out.push_back(ReadRow<RunnerdbRow>(s, Table()));
    return out;
}

// The least text above every text that begins with prefix (in NOCASE order).
std::string PrefixEnd(const std::string& prefix) { return prefix + "\xF4\x8F\xBF\xBF"; }

// Text content of the node; pugixml gives an empty text for a missing node, so absent elements
// read as "".
std::string Value(const pugi::xml_node& n) { return n.text().get(); }

// Turns a parse failure into an ImportError prefixed with `where`, such as "Competitor 3: …", so
// the merge names the competitor that failed.
std::optional<Date> ListDate(const std::string& text, const std::string& where) {
    try {
        const CalendarDate c = IsoStrToDate(text);
        return Date{c.year, c.month, c.day};
    } catch (const ValueError& e) {
        throw ImportError(where + ": " + e.what());
    }
}

// Field values as the runner's text (what "&Copy" tests for emptiness).
std::string AsText(const DbValue& v) {
    // Null becomes empty and an integer becomes its decimal text. A stored 0 is therefore "0",
    // which is not empty and is copied.
    if (std::holds_alternative<std::monostate>(v)) return {};
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    return std::get<std::string>(v);
}

}  // namespace

// The order is the grid's column order. Both "country" and "postcountry" are captioned "Country".
const std::vector<RunnersDbColumn>& RunnersDbColumns() {
    static const std::vector<RunnersDbColumn> cols = {
        {"codenr", "Codenr"},   {"firstname", "Firstname"},   {"lastname", "Lastname"}, {"codestr", "Codestr"},
        {"chipnr", "Chipnr"},   {"birthday", "Birthday"},     {"sex", "Sex"},           {"class", "Class"},
        {"club", "Club"},       {"country", "Country"},       {"personalnr", "Personalnr"},
        {"address1", "Address1"}, {"address2", "Address2"},   {"zip", "Zip"},           {"postcountry", "Country"},
        {"group", "Group"},     {"email", "E-mail"},          {"send_email", "Send_email"},
    };
    return cols;
}

void EnsureRunnersDbSearchIndexes(Database& db) {
    // IF NOT EXISTS lets every search call this without harm.
    db.Exec("CREATE INDEX IF NOT EXISTS \"Runnerdb_idxLastNameNoCase\" ON \"Runnerdb\" (\"lastname\" COLLATE NOCASE)");
}

std::optional<RunnerdbRow> FindRunnerDb(Database& db, const std::string& field, const std::string& prefix) {
    // Resolving the field first makes an unknown field throw before any SQL runs.
    const ColumnDef& c = Column(field);
    // Last names have a case-free index; other fields are compared as their text.
    const bool indexed = c.name == "lastname";
    if (indexed) EnsureRunnersDbSearchIndexes(db);
    const std::string col = indexed ? Quoted(c.name) : "CAST(" + Quoted(c.name) + " AS TEXT)";
    // A range from `prefix` up to PrefixEnd(prefix), compared without case, selects the values
    // that begin with the prefix. The same order, with ties broken by id, picks the first one.
    Statement s = db.Prepare("SELECT * FROM \"Runnerdb\" WHERE " + col + " >= ?1 COLLATE NOCASE AND " + col +
                             " < ?2 COLLATE NOCASE ORDER BY " + col + " COLLATE NOCASE, id LIMIT 1");
    s.Bind(1, prefix).Bind(2, PrefixEnd(prefix));
    auto rows = ReadRows(s, 1);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::vector<RunnerdbRow> SearchRunnersDb(Database& db, const std::string& prefix, size_t limit) {
    // Ties in last name fall back to first name, then id. `limit` caps the result through
    // ReadRows.
    EnsureRunnersDbSearchIndexes(db);
    Statement s = db.Prepare(
        "SELECT * FROM \"Runnerdb\" WHERE \"lastname\" >= ?1 COLLATE NOCASE AND \"lastname\" < ?2 COLLATE NOCASE "
        "ORDER BY \"lastname\" COLLATE NOCASE, \"firstname\", id");
    s.Bind(1, prefix).Bind(2, PrefixEnd(prefix));
    return ReadRows(s, limit);
}

std::optional<RunnerdbRow> FindRunnerDbByCode(Database& db, const std::string& prefix) {
    // Compares the first length(prefix) characters of codenr as text, so "12" matches 12, 120 and
    // 1234. Ordering by codenr numerically returns 12 first. An empty prefix matches every row and
    // yields the lowest codenr.
    Statement s = db.Prepare(
        "SELECT * FROM \"Runnerdb\" WHERE substr(CAST(\"codenr\" AS TEXT), 1, length(?1)) = ?1 ORDER BY \"codenr\", id "
        "LIMIT 1");
    s.Bind(1, prefix);
    auto rows = ReadRows(s, 1);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::vector<RunnerdbRow> FilterRunnersDb(Database& db, const std::string& field, const std::string& text,
                                         size_t limit) {
    // No field means no filter: every row in codenr order, still capped by `limit`.
    if (field.empty()) {
        Statement s = db.Prepare("SELECT * FROM \"Runnerdb\" ORDER BY \"codenr\", id");
        return ReadRows(s, limit);
    }
    Statement s = PrepareFieldFilter(db, "SELECT * FROM \"Runnerdb\"", Column(field), text, "\"codenr\", id");
    return ReadRows(s, limit);
}

std::vector<std::string> CopyArchivedFields(const RunnerdbRow& from, const std::vector<std::string>& fields,
                                            RunnerRow& to) {
    const RowValues src = ValuesOf(from);
    RowValues dst = ValuesOf(to);
    const TableDef& runner = TableByName(kRunnerTable);
    std::vector<std::string> changed;
    for (const std::string& f : fields) {
        const ColumnDef& sc = Column(f);
        // The reference's offset in Runnerdb's column list is used as its position in the
        // RowValues of `from`.
        const size_t si = static_cast<size_t>(&sc - Table().columns.data());
        const ColumnDef* rc = runner.Find(f);
        // Fields with no Runner column of the same name are passed over, and so is id, so the
        // competitor's identity never changes.
        if (!rc || sc.name == "id") continue;
        const size_t ri = static_cast<size_t>(rc - runner.columns.data());
        // An empty archived value never overwrites the competitor's value, so copying cannot blank
        // a field.
        if (AsText(src[si]).empty()) continue;
        dst[ri] = src[si];
        changed.push_back(sc.name);
    }
    // Writes all values back into `to`. `changed` lists the copied names in the order they were
    // requested.
    FromValues(dst, to);
    return changed;
}

MergeReport MergeCompetitorList(Database& db, std::string_view listXml) {
    pugi::xml_document doc;
    LoadXml(listXml, doc, "The competitor list");
    MergeReport report;
    TableWriter writer(db);
    Transaction tx(db);
    // Prepared once and reset for each competitor instead of being prepared per row.
    Statement find = db.Prepare("SELECT * FROM \"Runnerdb\" WHERE \"codenr\" = ?1 ORDER BY id LIMIT 1");
    // Only element children of the root count. Text and comment nodes are passed over and not
    // numbered.
    for (pugi::xml_node c = doc.document_element().first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        ++report.competitors;
        // The element name and its 1-based position among the elements, for example "Competitor
        // 3"; skipped competitors are counted too.
        const std::string where = std::string(c.name()) + " " + std::to_string(report.competitors);
        const pugi::xml_node person = c.child("Person");
        const std::string given = Value(person.child("PersonName").child("Given"));
        // A competitor without a given name is counted as skipped and not stored.
        if (given.empty()) {
            ++report.skipped;
            continue;
        }
        const int code = LenientInt(Value(person.child("PersonId")));
        find.Reset(true);
        find.Bind(1, code);
        RunnerdbRow r;
        const bool found = find.Step();
        // An existing row is the starting point, so fields the list leaves empty keep their stored
        // values. Only codenr and firstname are always overwritten.
        if (found) r = ReadRow<RunnerdbRow>(find, Table());
        r.codenr = code;
        r.firstname = given;
        if (auto v = Value(person.child("PersonName").child("Family")); !v.empty()) r.lastname = v;
        if (auto v = Value(person.child("BirthDate").child("Date")); !v.empty()) r.birthday = ListDate(v, where);
        if (auto v = Value(c.child("ClubId")); !v.empty()) r.club = v;
        // The class "Vali klass" is never stored. Sex follows the class's first letter: "M" gives
        // "M" and "N" gives "F", and any other letter leaves the sex unchanged.
        if (auto v = Value(c.child("PreSelectedClass").child("ClassShortName")); !v.empty() && v != "Vali klass") {
            r.class_ = v;
            if (v[0] == 'M') r.sex = "M";
            else if (v[0] == 'N') r.sex = "F";
        }
        // A card id of "0" is not taken as a chip.
        if (auto v = Value(c.child("CCard").child("CCardId")); !v.empty() && v != "0") r.chipnr = v;
        const std::string licence = Value(c.child("Licence").child("Date"));
        // Unlike the other fields, the licence date is always replaced, and it is cleared when the
        // list gives none.
        r.licencedate = licence.empty() ? std::nullopt : ListDate(licence, where);
        if (found) {
            writer.Update(Table(), ValuesOf(r));
            ++report.updated;
        } else {
            r.id = 0;
            writer.Insert(Table(), ValuesOf(r));
            ++report.added;
        }
    }
    // Commit runs only after every competitor is processed. A throw from a date or the writer
    // leaves the transaction uncommitted, and the header states nothing is stored.
    tx.Commit();
    return report;
}

MergeReport ImportCompetitorListFile(Database& db, const std::string& path) {
    // Reads the file up to kMaxCompetitorListBytes, unpacks the list from its envelope if it has
    // one, and merges it.
    return MergeCompetitorList(db, UnpackCompetitorList(ReadEntryFileBytes(path, kMaxCompetitorListBytes)));
}

}  // namespace orv
