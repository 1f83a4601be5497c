// The three course file readers and the save of their courses into a race day.
#include "orvalis/prep/course_import.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "common/line_split.h"
#include "common/text_case.h"
#include "common/text_trim.h"
#include "common/utf8.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"
#include "orvalis/prep/entry_file.h"
#include "orvalis/prep/xml_load.h"

namespace orv {

namespace {

std::string CourseLabel(const std::string& name) { return "course \"" + name + "\""; }

// Larger lengths are no course's (in kilometres or metres); the stored metres stay in range.
constexpr double kMaxLength = 1.0e6;

// A decimal number ("5.25" or "5,25"); an empty text is 0. Negative or unreadable: error.
double ReadLength(std::string_view text, const std::string& course, const char* what) {
    // The comma becomes a point, so both decimal marks read. For example " 5,25 " gives 5.25.
    std::string t = Trim(text);
    if (t.empty()) return 0;
    std::replace(t.begin(), t.end(), ',', '.');
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars is not locale dependent and refuses a leading '+'. "inf" and "nan" parse but are
    // refused by the isfinite test.
    if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v))
        throw CourseImportError(CourseLabel(course) + ": " + what + " \"" + t + "\" is not a number");
    if (v < 0) throw CourseImportError(CourseLabel(course) + ": " + what + " " + t + " is negative");
    // The cap keeps kilometres times 1000 at no more than 1e9, which still fits an int after
    // Round.
    if (v > kMaxLength) throw CourseImportError(CourseLabel(course) + ": " + what + " " + t + " is too large");
    return v;
}

// The input is capped at 2e9, below INT_MAX, so the cast cannot overflow. lround rounds halves
// away from zero, so 2.5 becomes 3.
int Round(double v) { return static_cast<int>(std::lround(std::min(v, 2.0e9))); }

// A control code: a whole positive number that fits the code column.
int ReadCode(std::string_view text, const std::string& course) {
    const std::string t = Trim(text);
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Only 1..32767 is accepted. "0", "31.0", "" and out-of-range values all get the "not a
    // number" message.
    if (t.empty() || ec != std::errc() || p != t.data() + t.size() || v <= 0 || v > 32767)
        throw CourseImportError(CourseLabel(course) + ": control code \"" + t + "\" is not a number");
    return v;
}

void CheckControlCount(const ImportedCourse& c) {
    // Controls are counted before saving, so no course gets more controls than the c and l arrays
    // hold.
    if (c.controls.size() > static_cast<size_t>(kMaxControls))
        throw CourseImportError(CourseLabel(c.name) + " has " + std::to_string(c.controls.size()) +
                                " controls; a course has at most " + std::to_string(kMaxControls));
}

// The value of the second character of a start code ("S1" -> 1); 0 when it is no digit.
int StartPlace(std::string_view code) {
    const std::string t = Trim(code);
    // Only the second character is read and the first is not checked: "S12" gives 1, "X3" gives 3
    // and "S" gives 0.
    return t.size() >= 2 && std::isdigit(static_cast<unsigned char>(t[1])) ? t[1] - '0' : 0;
}

// --- XML ----------------------------------------------------------------------------------

std::string_view LocalName(const pugi::xml_node& n) {
    std::string_view name = n.name();
    const size_t colon = name.find(':');
    // The namespace prefix is dropped, so "iof:Course" matches "Course"; the namespace URI is not
    // checked.
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& parent, std::string_view name) {
    // Returns the first element child with that local name, or a null node. TextOf of a null node
    // is empty, so missing elements read as empty text.
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && LocalName(c) == name) return c;
    return {};
}

std::vector<pugi::xml_node> Children(const pugi::xml_node& parent, std::string_view name) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && LocalName(c) == name) out.push_back(c);
    return out;
}

std::string TextOf(const pugi::xml_node& n) { return Trim(n.child_value()); }

// Parses a CourseData document and checks its values (xml_values). External entities are
// never fetched (the parser has no such feature); a document that declares entities is
// refused outright.
pugi::xml_node LoadCourseData(pugi::xml_document& doc, std::string_view xml) {
    // An empty or blank text is refused before any conversion or parse.
    if (Trim(xml).empty()) throw CourseImportError("the file is empty");
    const std::string what = "the course file";
    try {
        const std::string text = XmlBytesToUtf8(xml, what);
        const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(),
                                                         kRawValueParse | pugi::parse_doctype, pugi::encoding_utf8);
        if (!r)
            throw CourseImportError(std::string("not a readable XML file: ") + r.description() + " at byte " +
                                    std::to_string(r.offset));
        for (pugi::xml_node n : doc.children())
            if (n.type() == pugi::node_doctype &&
                std::string_view(n.value()).find("<!ENTITY") != std::string_view::npos)
                throw CourseImportError("XML files that declare entities are not read");
        CheckXmlValues(doc, XmlLines(text), what);
    } catch (const ImportError& e) {
        // Errors of the shared XML helpers are re-thrown with the same message as
        // CourseImportError, the one error type of this reader.
        throw CourseImportError(e.what());
    }
    pugi::xml_node root = doc.document_element();
    if (LocalName(root) != "CourseData")
        throw CourseImportError(std::string("not a CourseData file (the document is \"") + root.name() + "\")");
    return root;
}

}  // namespace

// --- OCAD text -----------------------------------------------------------------------------

std::vector<ImportedCourse> ParseOcadText(std::string_view text, const std::string& codePage) {
    std::string content;
    try {
        content = TextFileToUtf8(text, codePage);
    } catch (const CodePageError& e) {
        throw CourseImportError(std::string("the text file cannot be read in code page ") + codePage + ": " + e.what());
    }
    std::vector<ImportedCourse> out;
    size_t pos = 0;
    std::vector<std::string> f;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string_view line(content.data() + pos, end - pos);
        pos = end + 1;
        // Lines are split at '\n' with a trailing '\r' removed, and a last line without a newline
        // is still read.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        SplitFields(line, f, 100000);
        // Lines with fewer than six fields are skipped, so headings and blank lines pass silently.
        if (f.size() < 6) continue;
        ImportedCourse c;
        c.name = Trim(f[1]);
        // The number is the course's 1-based position among the lines read.
        c.number = static_cast<int>(out.size()) + 1;
        // The length field is in kilometres and is stored in metres; the climb is taken as metres.
        c.km = Round(ReadLength(f[3], c.name, "length") * 1000);
        c.climb = Round(ReadLength(f[4], c.name, "climb"));
        c.startnr = StartPlace(f[5]);
        // Fields after the sixth alternate leg and code, and the last pair is not walked. With 12
        // fields, pairs is 2: codes f[7] and f[9], legs f[6] and f[8], finish leg f[10]. With 6 or
        // 7 fields there are no controls.
        const int pairs = std::max(0, static_cast<int>((f.size() - 6) / 2) - 1);
        for (int w = 1; w <= pairs; ++w) {
            const std::string code = Trim(f[static_cast<size_t>(2 * w + 5)]);
            // A code starting with S or s is skipped together with its leg.
            if (!code.empty() && (code[0] == 'S' || code[0] == 's')) continue;
            c.controls.push_back(ReadCode(code, c.name));
            c.legs.push_back(Round(ReadLength(f[static_cast<size_t>(2 * w + 4)], c.name, "leg length") * 1000));
        }
        const size_t finish = static_cast<size_t>(2 * pairs + 6);
        // Every course gets exactly one finish leg; it is 0 when the finish field is missing.
        c.legs.push_back(finish < f.size() ? Round(ReadLength(f[finish], c.name, "leg length") * 1000) : 0);
        CheckControlCount(c);
        out.push_back(std::move(c));
    }
    if (out.empty()) throw CourseImportError("no course lines in the file (a line needs at least 6 fields)");
    return out;
}

// --- IOF XML 2.0.3 ----------------------------------------------------------------------------

std::vector<ImportedCourse> ParseIofCourseData2(std::string_view xml) {
    pugi::xml_document doc;
    pugi::xml_node root = LoadCourseData(doc, xml);
    std::vector<ImportedCourse> out;
    for (pugi::xml_node course : Children(root, "Course")) {
        ImportedCourse c;
        c.name = TextOf(Child(course, "CourseName"));
        const pugi::xml_node id = Child(course, "CourseId");
        // CourseId is required and must be 0..998. The course number is the id plus 1, so 1..999,
        // which stays inside the day's block of 1000 in SaveImportedCourses.
        if (!id) throw CourseImportError(CourseLabel(c.name) + " has no CourseId");
        const std::string idText = TextOf(id);
        int idValue = 0;
        auto [p, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), idValue);
        if (idText.empty() || ec != std::errc() || p != idText.data() + idText.size() || idValue < 0 || idValue > 998)
            throw CourseImportError(CourseLabel(c.name) + ": CourseId \"" + idText + "\" is not a number from 0 to 998");
        c.number = idValue + 1;
        for (pugi::xml_node cls : Children(course, "ClassShortName")) {
            std::string name = TextOf(cls);
            // Class names are uppercased byte by byte with std::toupper.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
            c.classes.push_back(name);
        }
        const pugi::xml_node variation = Child(course, "CourseVariation");
        if (variation) {
            // Length, climb and legs are taken in the file's own unit without conversion, unlike
            // the OCAD reader's kilometres.
            if (pugi::xml_node n = Child(variation, "CourseLength")) c.km = Round(ReadLength(TextOf(n), c.name, "length"));
            if (pugi::xml_node n = Child(variation, "CourseClimb")) c.climb = Round(ReadLength(TextOf(n), c.name, "climb"));
            if (pugi::xml_node n = Child(variation, "StartPointCode")) c.startnr = StartPlace(TextOf(n));
            for (pugi::xml_node cc : Children(variation, "CourseControl")) {
                c.controls.push_back(ReadCode(TextOf(Child(cc, "ControlCode")), c.name));
                c.legs.push_back(Round(ReadLength(TextOf(Child(cc, "LegLength")), c.name, "leg length")));
            }
            // A missing DistanceToFinish reads as empty text and gives a finish leg of 0.
            c.legs.push_back(Round(ReadLength(TextOf(Child(variation, "DistanceToFinish")), c.name, "leg length")));
        } else {
            // A course without CourseVariation has no controls and a finish leg of 0. Its length,
            // climb and start stay unset.
            c.legs.push_back(0);
        }
        CheckControlCount(c);
        out.push_back(std::move(c));
    }
    if (out.empty()) throw CourseImportError("the CourseData file has no Course");
    return out;
}

// --- IOF XML 3.0 ----------------------------------------------------------------------------

std::vector<ImportedCourse> ParseIofCourseData3(std::string_view xml) {
    pugi::xml_document doc;
    pugi::xml_node root = LoadCourseData(doc, xml);
    std::vector<ImportedCourse> out;
    // i counts courses over all races of the file, so positions do not restart per race.
    int i = 0;
    for (pugi::xml_node race : Children(root, "RaceCourseData")) {
        for (pugi::xml_node course : Children(race, "Course")) {
            ++i;
            ImportedCourse c;
            c.name = TextOf(Child(course, "Name"));
            int g = 0;
            // from_chars reads a leading number and ignores the rest, so "12A" gives 12. A name
            // without a number in 1..998 uses the course's position instead.
            auto [p, ec] = std::from_chars(c.name.data(), c.name.data() + c.name.size(), g);
            if (ec != std::errc() || g <= 0 || g > 998) g = i;
            // This can only happen through the position counter, once the file holds more than 998
            // courses.
            if (g > 998) throw CourseImportError("more than 998 courses in the file");
            c.number = g + 1;
            if (pugi::xml_node n = Child(course, "Length")) c.km = Round(ReadLength(TextOf(n), c.name, "length"));
            if (pugi::xml_node n = Child(course, "Climb")) c.climb = Round(ReadLength(TextOf(n), c.name, "climb"));
            int finishLeg = 0;
            for (pugi::xml_node cc : Children(course, "CourseControl")) {
                const std::string type = cc.attribute("type").value();
                const std::string code = TextOf(Child(cc, "Control"));
                const pugi::xml_node leg = Child(cc, "LegLength");
                // Types other than Start, Finish, Control or none are ignored.
                if (type == "Start") {
                    c.startnr = StartPlace(code);
                } else if (type == "Finish") {
                    // When there are several Finish controls, the last one's leg wins.
                    finishLeg = Round(ReadLength(TextOf(leg), c.name, "leg length"));
                } else if (type.empty() || type == "Control") {
                    c.controls.push_back(ReadCode(code, c.name));
                    c.legs.push_back(Round(ReadLength(TextOf(leg), c.name, "leg length")));
                }
            }
            // The finish leg always comes last, after the control legs, so legs has one entry more
            // than controls.
            c.legs.push_back(finishLeg);
            CheckControlCount(c);
            out.push_back(std::move(c));
        }
        // Classes named for a course (by its name) in the race's class assignments.
        for (pugi::xml_node a : Children(race, "ClassCourseAssignment")) {
            // Assignments are matched by name against every course read so far, including those of
            // earlier races. Empty class names are skipped.
            const std::string course = TextOf(Child(a, "CourseName"));
            const std::string cls = TextOf(Child(a, "ClassName"));
            for (ImportedCourse& c : out)
                if (c.name == course && !cls.empty()) c.classes.push_back(cls);
        }
    }
    if (out.empty()) throw CourseImportError("the CourseData file has no Course");
    return out;
}

std::vector<ImportedCourse> ParseCourseFile(CourseFileFormat format, std::string_view content,
                                            const std::string& codePage) {
    switch (format) {
        case CourseFileFormat::OcadText: return ParseOcadText(content, codePage);
        case CourseFileFormat::Iof2: return ParseIofCourseData2(content);
        case CourseFileFormat::Iof3: return ParseIofCourseData3(content);
    }
    // Reached only for a value outside the three listed formats.
    return {};
}

// --- Saving ---------------------------------------------------------------------------------

bool AssignClassCourse(TdmData& data, std::string_view shortname, int day, int coursenr) {
    auto cls = data.FindClass(shortname);
    // Returns false when the class is unknown or has no class day for the day. Otherwise the class
    // day's course_id becomes the coursenr.
    if (!cls) return false;
    auto cd = data.FindClassDay(cls->id, day);
    if (!cd) return false;
    ClassDayRow after = *cd;
    after.course_id = coursenr;
    data.UpdateClassDay(*cd, after);
    return true;
}

std::string UnmatchedClassesText(const std::vector<std::string>& names) {
    std::string text = "No classes in class list :";
    for (const std::string& n : names) text += n + ";";
    return text;
}

CourseImportReport SaveImportedCourses(TdmData& data, int day, CourseFileFormat format,
                                       const std::vector<ImportedCourse>& courses, bool assignClasses) {
    CourseImportReport report;
    // XML courses are matched with stored courses by coursenr, OCAD courses by name.
    const bool xml = format != CourseFileFormat::OcadText;
    Transaction tx(data.ResultsDb(), true);
    Statement byName = data.ResultsDb().Prepare(
        "SELECT \"id\" FROM \"Course\" WHERE \"eday\"=?1 AND \"name\"=?2 ORDER BY \"id\" LIMIT 1");
    Statement byNumber = data.ResultsDb().Prepare(
        "SELECT \"id\" FROM \"Course\" WHERE \"eday\"=?1 AND \"coursenr\"=?2 ORDER BY \"id\" LIMIT 1");
    for (const ImportedCourse& in : courses) {
        // For example, day 2 and course number 5 give coursenr 2005.
        const int coursenr = day * 1000 + in.number;
        std::optional<CourseRow> before;
        // The name is cut to 20 UTF-8 characters before the OCAD lookup, so matching uses the cut
        // name.
        const std::string name = Utf8Left(in.name, 20);
        Statement& find = xml ? byNumber : byName;
        find.Reset(true);
        find.Bind(1, day);
        if (xml) find.Bind(2, coursenr);
        else find.Bind(2, name);
        // When several rows match, the one with the lowest id is updated.
        if (find.Step()) before = data.ReadCourse(find.Int(0));
        find.Reset();
        // A course with no match starts from NewCourse's defaults.
        CourseRow c = before ? *before : data.NewCourse();
        c.coursenr = coursenr;
        c.eday = day;
        c.name = name;
        // Length, climb and start that the file does not give keep the stored course's values.
        if (in.km) c.km = *in.km;
        if (in.climb) c.climb = *in.climb;
        if (in.startnr) c.startnr = *in.startnr;
        const int kp = static_cast<int>(in.controls.size());
        for (int k = 1; k <= kp; ++k) {
            // Slots start at 1 and legs[k - 1] is the leg to control k. Every parser adds a finish
            // leg, so legs.back() is the leg to the finish.
            c.c[static_cast<size_t>(k)] = in.controls[static_cast<size_t>(k - 1)];
            c.l[static_cast<size_t>(k)] = in.legs[static_cast<size_t>(k - 1)];
        }
        c.l[static_cast<size_t>(kp + 1)] = in.legs.back();
        // XML imports zero the slots above the new course. OCAD imports leave old codes and legs
        // above kp as they were, outside the range that kp bounds.
        if (xml) {
            for (int k = kp + 1; k <= kMaxControls; ++k) c.c[static_cast<size_t>(k)] = 0;
            for (int k = kp + 2; k <= kMaxControls + 1; ++k) c.l[static_cast<size_t>(k)] = 0;
        }
        c.kp = kp;
        if (before) data.UpdateCourse(*before, c);
        else data.InsertCourse(c);
        ++report.courses;
        if (assignClasses) {
            for (const std::string& cls : in.classes) {
                // Unmatched names are collected in order, and a name may appear more than once.
                if (AssignClassCourse(data, cls, day, coursenr)) ++report.assigned;
                else report.unmatched.push_back(cls);
            }
        }
    }
    // Courses and class assignments are committed together.
    tx.Commit();
    return report;
}

}  // namespace orv
