// The element mappings of the Qesta entry list and the IOF XML 3.0 entry list.
#include "orvalis/prep/xml_entry_readers.h"

#include <cstdio>

#include "common/control_chars.h"
#include "common/errors.h"
#include "common/iso_date.h"
#include "common/lenient_int.h"
#include "common/text_trim.h"
#include "orvalis/prep/text_fields.h"
#include "orvalis/prep/xml_load.h"

namespace orv {

namespace {

// Element names without a namespace prefix.
std::string_view LocalName(const pugi::xml_node& n) {
    std::string_view name = n.name();
    const size_t colon = name.find(':');
    // "iof:Person" gives "Person".
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& n, std::string_view name) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalName(c) == name) return c;
    return {};
}

pugi::xml_node Path(pugi::xml_node n, std::initializer_list<std::string_view> names) {
    // Once a step misses, every later step stays on the empty node.
    for (std::string_view name : names) n = Child(n, name);
    return n;
}

// An element's text as a value: surrounding whitespace (pretty-printing's line breaks and
// indents) removed and inner runs made one blank, as the entry formats mean their texts.
std::string Text(const pugi::xml_node& n) { return CollapseWhitespace(n.text().get()); }

// A date in the forms people type: "yyyy-MM-dd" or "dd.MM.yyyy" ("d.M.yyyy").
std::optional<Date> ShortDate(std::string_view text) {
    int y = 0, m = 0, d = 0;
    const std::string s(Trim(std::string(text)));
    // The ISO form is tried first. sscanf ignores text after the third number, so
    // "2011-07-14T10:00" also gives a date. "14.7.2011" is read by the second form.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3 && IsValidDate(y, m, d)) return Date{y, m, d};
    if (std::sscanf(s.c_str(), "%2d.%2d.%4d", &d, &m, &y) == 3 && IsValidDate(y, m, d)) return Date{y, m, d};
    return std::nullopt;
}

struct QestaEntryValues {
    std::string bankref, phone, email;
    std::optional<Date> paymentDate;
    std::optional<Date> entryDate;
};

void ReadQestaEntry(const pugi::xml_node& e, bool layout2008, const Date& today, QestaEntryValues& v) {
    // The values are reset so that nothing from an earlier QestaEntry carries over into this one.
    v = QestaEntryValues{};
    v.entryDate = today;
    // A payment date is taken only when both the total and the date are present. An unreadable
    // date leaves the payment date empty.
    if (!Text(Path(e, {"Payment", "Total"})).empty() && !Text(Path(e, {"Payment", "Date"})).empty())
        v.paymentDate = ShortDate(Text(Path(e, {"Payment", "Date"})));
    v.bankref = Text(Child(e, "BankRef"));
    // An entry date that cannot be read keeps today's date.
    if (const std::string d = Text(Child(e, "Date")); !d.empty())
        if (auto date = ShortDate(d)) v.entryDate = date;
    if (layout2008) {
        // In the 2008 layout, the PhoneNumber element wins, and the phoneNumber attribute of Tele
        // is the fallback.
        if (const std::string p = Text(Child(e, "PhoneNumber")); !p.empty()) v.phone = p;
        else if (pugi::xml_node tele = Child(e, "Tele"); tele && tele.first_attribute())
            v.phone = tele.attribute("phoneNumber").value();
    }
    v.email = Text(Child(e, "Email"));
}

std::optional<Date> QestaBirthday(const pugi::xml_node& p) {
    std::string text = Text(Child(p, "BirthDate"));
    // When BirthDate's own text is empty or all zeros, its nested Date child is tried.
    if (text == "0000-00-00" || text.empty()) {
        text = Text(Path(p, {"BirthDate", "Date"}));
        if (text == "0000-00-00" || text.empty()) return std::nullopt;
    }
    // The ValueError is turned into an ImportError with the element's text by ReadQestaEntryList.
    const CalendarDate c = IsoStrToDate(text);  // throws ValueError for a date that does not exist
    return Date{c.year, c.month, c.day};
}

// The text of an element for a Runner column that must not be cut (RequireRunnerFits).
std::string Fitting(const pugi::xml_node& n, std::string_view column, const XmlLines& lines, bool trim = false) {
    const std::string text = trim ? Trim(Text(n)) : Text(n);
    // Only an element that exists is checked. A missing element gives "" without a check.
    if (n) RequireRunnerFits(column, text, lines.Where(n));
    return text;
}

// A number read leniently from an element; more digits than 32 bits hold refuse the file.
int ElementNumber(const pugi::xml_node& n, const XmlLines& lines) {
    return n ? CheckedLenientInt(Text(n), lines.Where(n)) : 0;
}

RunnerRow ReadQestaPerson(const pugi::xml_node& p, bool layout2008, const QestaEntryValues& v, const RunnerRow& base,
                          const XmlLines& lines) {
    // Fields that no element sets keep the new-runner defaults. Country is cleared, however, so
    // outside the 2008 layout it always ends up empty.
    RunnerRow r = base;
    r.firstname = Trim(Text(Path(p, {"PersonName", "Given"})));
    r.lastname = Trim(Text(Path(p, {"PersonName", "Family"})));
    r.class_ = Text(Child(p, layout2008 ? "ClassName" : "ClassShortName"));
    r.club = Trim(Text(Child(p, layout2008 ? "Club" : "ClubId")));
    r.country.clear();
    if (layout2008) {
        if (const std::string c = Text(Child(p, "Country")); !c.empty()) r.country = c;
        else if (pugi::xml_node cid = Child(p, "CountryId"); cid && cid.first_attribute())
            r.country = cid.attribute("value").value();
        r.birthday = QestaBirthday(p);
        r.codestr = Fitting(Child(p, "CodeINT"), "codestr", lines);
        if (Text(Child(p, "RentChip")) == "1") {
            r.chip_rent = true;
            // An unreadable rent price gives 0.
            r.ChipRentFee = DecimalAmount(Text(Child(p, "Price_rent"))).value_or(0);
        }
        r.personalnr = Fitting(Child(p, "PersonalCode"), "personalnr", lines);
    }
    // An empty Sex keeps the default from base rather than clearing it.
    if (const std::string sex = Fitting(Child(p, "Sex"), "sex", lines); !sex.empty()) r.sex = sex;
    r.codenr = ElementNumber(Child(p, layout2008 ? "CodeEOL" : "Code"), lines);
    r.startdays = Fitting(Child(p, "EntryDays"), "startdays", lines);
    if (!v.bankref.empty()) r.bankref = v.bankref;
    r.chipnr = Fitting(Child(p, layout2008 ? "ChipCard" : "CCardId"), "chipnr", lines, true);
    // An empty Price keeps the default fee, and an unreadable one gives 0.
    if (const std::string price = Text(Child(p, "Price")); !price.empty()) r.fee = DecimalAmount(price).value_or(0);
    // Without PaymentOK "1", the fee date stays as base has it.
    if (Text(Child(p, "PaymentOK")) == "1") r.feedate = v.paymentDate;
    r.entrydate = v.entryDate;
    r.contact_phone = v.phone;
    r.email = v.email;
    r.send_email = false;
    return r;
}

// The last child named `name` whose attribute `type` is `type`; empty when none.
pugi::xml_node LastTyped(const pugi::xml_node& n, std::string_view name, const std::string& type) {
    // Later matches replace earlier ones, so the last matching child is returned.
    pugi::xml_node found;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalName(c) == name && type == c.attribute("type").value()) found = c;
    return found;
}

int64_t IofAmount(const pugi::xml_node& amount, const std::string& where) {
    const std::string text = Trim(Text(amount));
    if (text.empty()) return 0;
    // Commas are refused here even though DecimalAmount accepts them: "12.50" gives 1250, and
    // "12,50" throws. An empty or missing amount gives 0.
    if (text.find(',') == std::string::npos)
        if (auto v = DecimalAmount(text)) return *v;
    throw ImportError("Error in " + where + ": amount \"" + text.substr(0, 40) + "\" is not a number");
}

RunnerRow ReadPersonEntry(const pugi::xml_node& e, const XmlLines& lines, const ImportOptions& o,
                          const RunnerRow& base, const std::string& where) {
    RunnerRow r = base;
    const pugi::xml_node person = Child(e, "Person");
    r.codenr = ElementNumber(LastTyped(person, "Id", o.codeNrId), lines);
    // The code is stored as the text of a lenient number, so a missing Id gives "0" and "0042"
    // gives "42".
    r.codestr = std::to_string(ElementNumber(LastTyped(person, "Id", o.codeStrId), lines));
    r.chipnr = Fitting(Child(e, "ControlCard"), "chipnr", lines, true);
    r.firstname = Text(Path(person, {"Name", "Given"}));
    r.lastname = Text(Path(person, {"Name", "Family"}));
    const std::string_view sex = person.attribute("sex").value();
    // Any sex other than "M" or "F", absence included, is stored as empty.
    r.sex = (sex == "M" || sex == "F") ? std::string(sex) : std::string();
    r.class_ = Text(Path(e, {"Class", "Name"}));  // an entry without a class stays without one
    r.club = Text(Path(e, {"Organisation", "Name"}));
    const pugi::xml_node nationality = Path(person, {"Nationality"});
    r.country = nationality.attribute("code").value();
    if (nationality) RequireRunnerFits("country", r.country, lines.Where(nationality));
    const pugi::xml_node fee = Path(e, {"AssignedFee", "Fee"});
    r.fee = IofAmount(Child(fee, "Amount"), where);
    r.feedate = IofDate(fee.attribute("modifyTime").value(), where);
    bool anyRace = false;
    // Race n marks position n-1: races 1 and 3 give "X-X-------". An entry with no RaceNumber is
    // entered for all 10 days.
    std::string days(10, '-');
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || LocalName(c) != "RaceNumber") continue;
        const auto race = WholeNumber(Text(c));
        if (!race || *race < 1 || *race > 10)
            throw ImportError("Error in " + where + ": race number \"" + Text(c).substr(0, 20) +
                              "\" is not one of 1 to 10");
        days[static_cast<size_t>(*race - 1)] = 'X';
        anyRace = true;
    }
    r.startdays = anyRace ? days : std::string(10, 'X');
    r.birthday = IofDate(Text(Child(person, "BirthDate")), where);
    r.chip_rent = false;
    r.ChipRentFee = 0;
    // When several ChipRent requests are present, the last one sets the fee.
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || LocalName(c) != "ServiceRequest") continue;
        if (Text(Path(c, {"Service", "Name"})) != "ChipRent") continue;
        r.chip_rent = true;
        r.ChipRentFee = IofAmount(Path(c, {"AssignedFee", "Fee", "Amount"}), where);
    }
    r.entrydate = IofDate(Text(Child(e, "EntryTime")), where);
    r.contact_phone = Fitting(LastTyped(person, "Contact", "MobilePhoneNumber"), "contact_phone", lines);
    r.email = Fitting(LastTyped(person, "Contact", "EmailAddress"), "email", lines);
    return r;
}

}  // namespace

// Returns the amount in cents. "12.5" gives 1250, "-3,05" gives -305 and ".5" gives 50, while "-"
// and "." give no value.
std::optional<int64_t> DecimalAmount(std::string_view text) {
    std::string s = Trim(std::string(text));
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    const size_t sep = s.find_first_of(".,");
    const std::string whole = s.substr(0, sep);
    std::string frac = sep == std::string::npos ? std::string() : s.substr(sep + 1);
    if (whole.empty() && frac.empty()) return std::nullopt;
    if (whole.size() > 12 || frac.size() > 2) {
        // More than cents: only zeros may follow.
        if (frac.size() > 2 && frac.find_first_not_of('0', 2) != std::string::npos) return std::nullopt;
        // Capping the whole part at 12 digits keeps the value times 100 well within int64.
        if (whole.size() > 12) return std::nullopt;
        frac.resize(2);
    }
    // Every character left after the sign and separator must be a digit, so "1a" and "1.2.3" are
    // refused.
    for (char c : whole + frac)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t v = 0;
    for (char c : whole) v = v * 10 + (c - '0');
    frac.resize(2, '0');
    v = v * 100 + (frac[0] - '0') * 10 + (frac[1] - '0');
    return negative ? -v : v;
}

EntryFile ReadQestaEntryList(const pugi::xml_document& doc, const XmlLines& lines, const RunnerRow& base,
                             const Date& today) {
    EntryFile out;
    const pugi::xml_node root = doc.document_element();
    // Only a root with a ver attribute of exactly "2008" selects the 2008 element names.
    const bool layout2008 = root.first_attribute() && std::string_view(root.attribute("ver").value()) == "2008";
    if (!Child(root, "Qesta"))
        throw ImportError("Not a Qesta entry list: " + std::string(root.name()) + " holds no Qesta element");
    // The values of the most recent QestaEntry stay in use for every following EntryPerson, across
    // groups. A person before any QestaEntry gets empty values, including the entry date.
    QestaEntryValues entry;
    // Starting at the first Qesta element, each following element sibling is walked as a group,
    // whatever its name.
    for (pugi::xml_node group = Child(root, "Qesta"); group; group = group.next_sibling()) {
        if (group.type() != pugi::node_element) continue;
        for (pugi::xml_node c = group.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const std::string_view name = LocalName(c);
            try {
                if (name == "QestaEntry") {
                    ReadQestaEntry(c, layout2008, today, entry);
                } else if (name == "EntryPerson") {
                    // The name is built before CountRecord, so the first person is "EntryPerson
                    // 1".
                    const std::string where = "EntryPerson " + std::to_string(out.count + 1);
                    CountRecord(out, where);
                    RunnerRow r = ReadQestaPerson(c, layout2008, entry, base, lines);
                    // The whole row is checked, which also covers texts not checked by Fitting,
                    // such as bankref and phone taken from the entry element or from base.
                    RequireRunnerFits(r, lines.Where(c));  // the values the entry element gave
                    out.runners.push_back({std::move(r), where, {}, {}});
                }
            } catch (const ValueError& e) {
                throw ImportError(std::string(e.what()) + " " + ElementSnippet(c));
            }
        }
    }
    return out;
}

EntryFile ReadIofEntryList(const pugi::xml_document& doc, const XmlLines& lines, const ImportOptions& options,
                           const RunnerRow& base) {
    EntryFile out;
    const pugi::xml_node root = doc.document_element();
    if (LocalName(root) != "EntryList")
        throw ImportError("Not an IOF XML 3.0 entry list: the document element is " + std::string(root.name()));
    for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling()) {
        // Only direct PersonEntry children of the root are read, and every other child is ignored.
        if (e.type() != pugi::node_element || LocalName(e) != "PersonEntry") continue;
        const std::string where = "PersonEntry " + std::to_string(out.count + 1);
        CountRecord(out, where);
        out.runners.push_back({ReadPersonEntry(e, lines, options, base, where), where, {}, {}});
    }
    return out;
}

}  // namespace orv
