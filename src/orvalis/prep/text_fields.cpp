// Lines, fields, whole numbers and dates of the entry text files.
#include "orvalis/prep/text_fields.h"

#include <charconv>

#include "common/iso_date.h"
#include "common/lenient_int.h"
#include "common/utf8.h"
#include "common/line_split.h"
#include "orvalis/db/schema.h"
#include "orvalis/prep/entry_file.h"

namespace orv {

// For example, "a\r\n\nb" gives "a", "" and "b", while "a\n" gives only "a". An empty text gives
// no lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        size_t len = end - start;
        if (len > 0 && text[start + len - 1] == '\r') --len;
        lines.emplace_back(text.substr(start, len));
        start = end + 1;
    }
    return lines;
}

std::optional<int> WholeNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // The '+' is removed here because std::from_chars accepts a leading '-' but not a '+'.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed and must fit in int: "12a" and "99999999999" both give no
    // value.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string> LineFields(std::string_view line) {
    std::vector<std::string> fields;
    // At most kFileMaxFields fields are kept for a line.
    SplitFields(line, fields, kFileMaxFields);
    return fields;
}

std::string LineName(size_t index) { return "line " + std::to_string(index + 1); }

int FieldNumber(const std::vector<std::string>& fields, size_t k, size_t lineIndex) {
    // fields.at throws std::out_of_range when k exceeds the field count, so callers check the
    // count first.
    const std::string& text = fields.at(k - 1);
    if (auto v = WholeNumber(text)) return *v;
    std::string shown = text.substr(0, 40);
    throw ImportError("Error in " + LineName(lineIndex) + ": field " + std::to_string(k) + " \"" + shown +
                      "\" is not a whole number");
}

namespace {

// The pointer to member lets one loop read every listed text field of a RunnerRow.
struct StrictColumn {
    std::string_view name, caption;
    std::string RunnerRow::*field;
};
// Runner columns whose values must never be cut: a cut chip number or code would belong to
// somebody else.
const StrictColumn kStrictColumns[] = {
    {"chipnr", "chip number", &RunnerRow::chipnr},
    {"codestr", "code", &RunnerRow::codestr},
    {"personalnr", "personal code", &RunnerRow::personalnr},
    {"country", "country code", &RunnerRow::country},
    {"sex", "sex", &RunnerRow::sex},
    {"startdays", "list of races", &RunnerRow::startdays},
    {"email", "e-mail address", &RunnerRow::email},
    {"contact_phone", "phone number", &RunnerRow::contact_phone},
    {"phone", "phone number", &RunnerRow::phone},
    {"bankref", "bank reference", &RunnerRow::bankref}};

std::string Shown(std::string_view text) {
    // Utf8Left cuts at 40 characters, not bytes. A result shorter than the input means the text
    // was cut, and "..." marks the cut.
    std::string s = Utf8Left(text, 40);
    return s.size() < text.size() ? s + "..." : s;
}

}  // namespace

// The text is accepted when the column is not in the strict list, is not in the Runner schema, or
// has no positive width. Length counts UTF-8 characters, so with a width of 20, a 21-character
// chip number throws.
void RequireRunnerFits(std::string_view column, std::string_view text, const std::string& where) {
    const StrictColumn* strict = nullptr;
    for (const StrictColumn& c : kStrictColumns)
        if (c.name == column) strict = &c;
    const ColumnDef* col = TableByName(kRunnerTable).Find(column);
    if (!strict || !col || col->width <= 0) return;
    const size_t length = Utf8Length(text);
    if (length <= static_cast<size_t>(col->width)) return;
    const std::string_view caption = strict->caption;
    throw ImportError("Error in " + where + ": \"" + Shown(text) + "\" has " + std::to_string(length) +
                      " characters; a " + std::string(caption) + " has at most " + std::to_string(col->width));
}

void RequireRunnerFits(const RunnerRow& r, const std::string& where) {
    // Each column in kStrictColumns is checked against its field, and the first column that is too
    // long throws.
    for (const StrictColumn& c : kStrictColumns) RequireRunnerFits(c.name, r.*c.field, where);
}

int CheckedLenientInt(std::string_view text, const std::string& where) {
    // The value is read leniently into 64 bits first, so an out-of-range value is caught before
    // narrowing. "3000000000" is refused, while "12abc" gives 12.
    const int64_t v = LenientInt64(text);
    if (v > INT32_MAX || v < INT32_MIN)
        throw ImportError("Error in " + where + ": the number \"" + Shown(text) + "\" is too large");
    return static_cast<int>(v);
}

std::optional<Date> IofDate(std::string_view text, const std::string& where) {
    // The empty text and the IOF placeholder "0001-01-01" mean "no date" and are not errors.
    if (text.empty() || text == "0001-01-01") return std::nullopt;
    auto digits = [&](size_t from, size_t n) -> std::optional<int> {
        int v = 0;
        for (size_t i = from; i < from + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    // A date-time or a date with its zone ("2011-07-14T18:20:05+01:00") gives its date.
    const bool tailOk = text.size() == 10 || (text.size() > 10 && (text[10] == 'T' || text[10] == 'Z' ||
                                                                  text[10] == '+' || text[10] == '-'));
    // The size check of at least 10 keeps every index read by digits within the text. "14.07.2011"
    // and "2011-02-30" both reach the throw below.
    if (text.size() >= 10 && tailOk && text[4] == '-' && text[7] == '-') {
        const auto y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y && m && d && IsValidDate(*y, *m, *d)) return Date{*y, *m, *d};
    }
    throw ImportError("Error in " + where + ": \"" + std::string(text.substr(0, 40)) + "\" is not a valid date");
}

}  // namespace orv
