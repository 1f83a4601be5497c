// Runner search and update of the web service.
#include "orvalis/web/runner_commands.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "common/iso_date.h"
#include "common/json_quote.h"
#include "common/lenient_int.h"
#include "common/text_case.h"
#include "common/utf8.h"
#include "orvalis/db/db_error.h"
#include "orvalis/db/statement.h"
#include "orvalis/web/query_text.h"
#include "orvalis/web/runner_search_index.h"

namespace orv {
namespace {

// Counts the id part too: 16 parts allow 15 fields.
constexpr size_t kMaxUpdateParts = 16;

// Only a–z change, byte by byte, so the bytes of multi-byte UTF-8 characters pass untouched.
std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string DateText(const std::optional<Date>& d) { return d ? FormatDate(*d) : std::string(); }

// A plain value (country code, date) between quotes as it stands; one holding anything but
// letters, digits, blanks, "-" and "." is encoded, so that the answer stays valid JSON.
std::string PlainString(const std::string& text) {
    // Any other byte, quotes and backslashes among them, sends the whole text through JsonQuote.
    for (char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                           c == '-' || c == '.';
        if (!plain) return JsonQuote(text);
    }
    return "\"" + text + "\"";
}

// A whole number, strictly: optional sign and digits only, within the column's 32 bits
// (a larger one is refused, not cut to the largest).
int StrictInt(const std::string& column, const std::string& value) {
    // digits is where the digits start: 1 after a leading sign, else 0. An empty value, a lone
    // sign or any non-digit is refused before converting.
    const size_t digits = (!value.empty() && (value[0] == '-' || value[0] == '+')) ? 1 : 0;
    if (digits >= value.size() || value.find_first_not_of("0123456789", digits) != std::string::npos)
        throw std::invalid_argument(column + ": not a number: " + value);
    const int64_t n = LenientInt64(value);  // saturates far beyond 32 bits
    // Checked in 64 bits, so 2147483648 is refused instead of wrapping to a negative int.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw std::invalid_argument(column + ": out of range: " + value);
    return static_cast<int>(n);
}

// 'YYYY-MM-DD' exactly, a day the calendar has.
std::optional<Date> DateValue(const std::string& column, const std::string& value) {
    // An empty value clears the date instead of being refused.
    if (value.empty()) return std::nullopt;
    // Only ten characters reach ParseDate, so a one-digit month or day is refused; IsValidDate
    // then refuses a day such as February 30.
    std::optional<Date> d = value.size() == 10 ? ParseDate(value) : std::nullopt;
    if (!d || !IsValidDate(d->year, d->month, d->day))
        throw std::invalid_argument(column + ": not a date (YYYY-MM-DD): " + value);
    return d;
}

bool BoolValue(const std::string& column, const std::string& value) {
    if (value == "1" || EqualsNoCase(value, "true")) return true;
    // Empty counts as false; anything besides 1, 0, true and false (any case) is refused.
    if (value.empty() || value == "0" || EqualsNoCase(value, "false")) return false;
    throw std::invalid_argument(column + ": not 0 or 1: " + value);
}

struct EditableColumn {
    const char* name;
    void (*set)(RunnerRow& r, const std::string& column, const std::string& value);
};

#define ORV_TEXT_COLUMN(col, field) \
    {col, [](RunnerRow& r, const std::string&, const std::string& v) { r.field = v; }}

const std::vector<EditableColumn>& Editable() {
    // Built once, on first use. Names match regardless of case, and each setter gets the table's
    // spelling for its messages.
    static const std::vector<EditableColumn> columns{
        ORV_TEXT_COLUMN("firstname", firstname),
        ORV_TEXT_COLUMN("lastname", lastname),
        {"codenr", [](RunnerRow& r, const std::string& c, const std::string& v) { r.codenr = StrictInt(c, v); }},
        ORV_TEXT_COLUMN("codestr", codestr),
        ORV_TEXT_COLUMN("chipnr", chipnr),
        {"birthday", [](RunnerRow& r, const std::string& c, const std::string& v) { r.birthday = DateValue(c, v); }},
        ORV_TEXT_COLUMN("class", class_),
        ORV_TEXT_COLUMN("club", club),
        ORV_TEXT_COLUMN("country", country),
        ORV_TEXT_COLUMN("address1", address1),
        ORV_TEXT_COLUMN("address2", address2),
        ORV_TEXT_COLUMN("zip", zip),
        ORV_TEXT_COLUMN("postcountry", postcountry),
        {"chip_rent", [](RunnerRow& r, const std::string& c, const std::string& v) { r.chip_rent = BoolValue(c, v); }},
        ORV_TEXT_COLUMN("email", email),
        ORV_TEXT_COLUMN("sex", sex),
        ORV_TEXT_COLUMN("phone", phone),
        ORV_TEXT_COLUMN("contact_phone", contact_phone),
        ORV_TEXT_COLUMN("organization", organization),
        ORV_TEXT_COLUMN("RunnerNote", RunnerNote),
        {"number", [](RunnerRow& r, const std::string& c, const std::string& v) { r.number = StrictInt(c, v); }},
    };
    return columns;
}

#undef ORV_TEXT_COLUMN

const EditableColumn* FindEditable(std::string_view name) {
    for (const EditableColumn& c : Editable())
        if (EqualsNoCase(c.name, name)) return &c;
    return nullptr;
}

DocumentAnswer Err(const std::string& message) { return {true, "Err" + message, false}; }

DocumentAnswer Update(TdmData& tdm, std::string_view query) {
    // One part more than is read, to see whether any would be left off.
    const std::vector<QueryPart> parts = SplitQuery(query, kMaxUpdateParts + 1);
    // The first part holds the runner id; with two parts or fewer nothing is read or written and
    // the default answer is returned.
    if (parts.size() <= 2) return {};
    const int id = LenientInt(parts[0].value);
    if (id < 1) return Err("");
    // SplitQuery stops at 17 parts, so 17 means at least one part was left off; the whole update
    // is then refused, not cut short.
    if (parts.size() > kMaxUpdateParts)
        return Err(" more than " + std::to_string(kMaxUpdateParts - 1) + " fields in one update");
    try {
        const std::optional<RunnerRow> before = tdm.ReadRunner(id);
        if (!before) return Err(" no runner with id " + std::to_string(id));
        // Fields are applied to a copy in query order, so a repeated name keeps its last value;
        // UpdateRunner gets the row as read and as changed.
        RunnerRow after = *before;
        for (size_t i = 1; i < parts.size(); ++i) {
            const EditableColumn* col = FindEditable(parts[i].name);
            // The first bad field returns before UpdateRunner, so nothing of the update is
            // written.
            if (!col) return Err(" not a field that can be changed here: " + parts[i].name);
            if (!IsValidUtf8(parts[i].value)) return Err(" " + std::string(col->name) + ": not UTF-8 text");
            col->set(after, col->name, parts[i].value);
        }
        tdm.UpdateRunner(*before, after);
    } catch (const std::exception& e) {
        // Errors from the setters and the database come back as "Err " followed by their message.
        return Err(std::string(" ") + e.what());
    }
    return {};
}

DocumentAnswer Search(TdmData& tdm, std::string_view query, RunnerSearchIndex* index) {
    const size_t eq = query.find('=');
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : query.substr(eq + 1);
    try {
        // query[2] is the field digit of "fsN=…", which exists because HandleRunnerCommand passes
        // only queries longer than four characters.
        if (index) return {true, index->Search(tdm.ResultsDb(), query[2], value), true};
        return {true, SearchRunners(tdm.ResultsDb(), query[2], value), true};
    } catch (const std::exception&) {
        return Err("");
    }
}

}  // namespace

std::string RunnerSearchObject(const Statement& st) {
    constexpr const auto& c = kRunnerSearchColumns;
    // id and number go out as JSON strings, not numbers.
    std::string out = "{\"id\":\"" + std::to_string(st.Int(c["id"])) + "\",\"nr\":\"" +
                      std::to_string(st.Int(c["number"])) + "\"";
    out += ",\"fn\":" + JsonQuote(st.Text(c["firstname"]));
    out += ",\"ln\":" + JsonQuote(st.Text(c["lastname"]));
    out += ",\"cn\":" + JsonQuote(st.Text(c["chipnr"]));
    out += ",\"cl\":" + JsonQuote(st.Text(c["class"]));
    out += ",\"cu\":" + JsonQuote(st.Text(c["club"]));
    // Country and the dates go through PlainString; the other texts always go through JsonQuote.
    out += ",\"ca\":" + PlainString(st.Text(c["country"]));
    out += ",\"bd\":" + PlainString(DateText(st.DateAt(c["birthday"])));
    out += ",\"pm\":" + PlainString(DateText(st.DateAt(c["feedate"])));
    return out + "}";
}

// Form-decoded, then a–z uppercased: "o+brien" gives "O BRIEN".
std::string SearchValue(std::string_view rawValue) { return AsciiUpper(PercentDecode(rawValue, true)); }

std::string SearchRunners(Database& db, char field, std::string_view rawValue) {
    const std::string value = SearchValue(rawValue);
    std::string condition;
    switch (field) {
        // Field 1 compares whole numbers; the others compare the uppercased column with the
        // uppercased value.
        case '1': condition = "\"number\"=?1"; break;
        case '2': condition = "upper(\"lastname\")=?1"; break;
        case '3': condition = "upper(\"chipnr\")=?1"; break;
        case '4': condition = "upper(\"club\")=?1"; break;
        case '5': condition = "upper(\"class\")=?1"; break;
        default: throw std::invalid_argument("unknown search field");
    }
    // The condition comes only from the fixed texts above, and the value is bound in both branches
    // rather than placed in the SQL text.
    Statement st = db.Prepare(kRunnerSearchSelect + " WHERE " + condition + " ORDER BY \"number\", \"id\"");
    if (field == '1') st.Bind(1, LenientInt(value));
    else st.Bind(1, value);
    std::string out = "[";
    while (st.Step()) {
        // A comma goes before every object but the first; with no rows the answer is "[]".
        if (out.size() > 1) out += ",";
        out += RunnerSearchObject(st);
    }
    return out + "]";
}

DocumentAnswer HandleRunnerCommand(TdmData& tdm, std::string_view query, RunnerSearchIndex* index) {
    if (query.substr(0, 2) == "sx") {
        // The index is dropped before the update runs, whether or not the update succeeds.
        if (index) index->Invalidate();
        return Update(tdm, query);
    }
    // "fs" needs more than four characters, e.g. "fs2=x"; any other query gets the default answer.
    if (query.size() > 4 && query.substr(0, 2) == "fs") return Search(tdm, query, index);
    return {};
}

}  // namespace orv
