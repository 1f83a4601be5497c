// The importer drill: damaged copies of the official IOF example files and of entry text files
// (cut short, bytes flipped, huge values, references of every kind, deep nesting, spliced
// pieces) go through every import path into a real event database. Each must import or be
// refused with an import error; a refused file leaves the database exactly as it was, and
// whatever an accepted file stored is valid UTF-8 without zero characters. Built with the
// address and undefined-behaviour sanitizers; bounded by a fixed count of cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <random>
#include <sstream>

#include "common/utf8.h"
#include "competitors_fixture.h"
#include "orvalis/db/statement.h"
#include "orvalis/prep/course_import.h"
#include "orvalis/prep/entry_import.h"

namespace orv {
namespace {

using test::PrepEvent;

constexpr int kMutantsPerSeed = 70;

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

std::string IofFile(const std::string& relative) {
    const char* src = std::getenv("ORV_SOURCE_DIR");
    if (!src) return {};
    return ReadFileBytes(std::string(src) + "/../shared/iof/" + relative);
}

// The ways a file gets damaged. Each takes the file and a random source.
class Mutator {
public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    std::string Mutate(std::string s) {
        const int rounds = 1 + Pick(3);
        for (int i = 0; i < rounds; ++i) s = MutateOnce(std::move(s));
        return s;
    }

private:
    size_t Pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    size_t At(const std::string& s) { return Pick(s.size() + 1); }

    std::string MutateOnce(std::string s) {
        static const std::vector<std::string> kPieces = {
            "&#0;", "&#x1;", "&#xFFFF;", "&#xD800;", "&#13;&#10;", "&amp;", "&lt;", "&#x10FFFF;",
            "&#99999999999;", "&bogus;", "&", "\xC4\xD6", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF",
            "\x01", "\r\n", ";", ";;;;;;;;;;", "\"", "<![CDATA[\x80]]>", "<!-- x -->", "<", ">", "</x>",
            "<?xml version=\"1.0\"?>", "\xEF\xBB\xBF", std::string("\0", 1)};
        switch (Pick(11)) {  // 8 and above: the damaged element text, the most telling
            case 0:  // cut short
                s.resize(Pick(s.size() + 1));
                break;
            case 1:  // flip bytes
                for (int k = 0, n = 1 + static_cast<int>(Pick(4)); k < n && !s.empty(); ++k)
                    s[Pick(s.size())] ^= static_cast<char>(1 + Pick(255));
                break;
            case 2:  // a piece that means something to a reader
                s.insert(At(s), kPieces[Pick(kPieces.size())]);
                break;
            case 3: {  // a number grown past every column
                const size_t digit = s.find_first_of("0123456789", At(s));
                if (digit != std::string::npos) s.insert(digit, std::string(20 + Pick(20), '9'));
                break;
            }
            case 4:  // a very long text
                s.insert(At(s), std::string(1000 + Pick(20000), static_cast<char>('a' + Pick(26))));
                break;
            case 5: {  // deep nesting
                const size_t depth = 1000 + Pick(30000);
                std::string open, close;
                for (size_t k = 0; k < depth; ++k) open += "<a>";
                for (size_t k = 0; k < depth; ++k) close += "</a>";
                s.insert(At(s), Pick(2) ? open + close : open);
                break;
            }
            case 6: {  // a piece repeated elsewhere
                const size_t from = Pick(s.size() + 1);
                const std::string piece = s.substr(from, Pick(400));
                s.insert(At(s), piece);
                break;
            }
            case 7: {  // a piece removed
                const size_t from = Pick(s.size() + 1);
                s.erase(from, Pick(200));
                break;
            }
            default: {  // an element's text begun with a damaged piece
                static const std::vector<std::string> kTexts = {
                    "\xC4\xD6", "\xFF", "\xED\xA0\x80", "&#0;", "&#xFFFF;", "&#xD800;", "&#xB;",
                    "9999999999999999999999", "&#x10FFFF;&#xE9;"};
                const size_t open = s.find('>', At(s));
                if (open != std::string::npos) s.insert(open + 1, kTexts[Pick(kTexts.size())]);
                break;
            }
        }
        return s;
    }

    std::mt19937 rng_;
};

// Everything the event holds, as one text, to see that a refused file changed nothing.
std::string Snapshot(TdmData& data) {
    std::string out;
    for (const char* table : {"Runner", "Result", "Course", "Class", "ClassDay"}) {
        Statement s = data.ResultsDb().Prepare(std::string("SELECT * FROM \"") + table + "\" ORDER BY 1");
        while (s.Step()) {
            for (int i = 0; i < s.ColumnCount(); ++i) out += (s.IsNull(i) ? "~" : s.Text(i)) + "|";
            out += "\n";
        }
    }
    return out;
}

// The first stored text that is not valid UTF-8 or holds a zero character; empty when all
// are clean.
std::string FirstBadText(TdmData& data) {
    for (const char* table : {"Runner", "Result", "Course"}) {
        Statement s = data.ResultsDb().Prepare(std::string("SELECT * FROM \"") + table + "\"");
        while (s.Step()) {
            for (int i = 0; i < s.ColumnCount(); ++i) {
                if (s.IsNull(i)) continue;
                const std::string v = s.Text(i);
                if (!IsValidUtf8(v) || v.find('\0') != std::string::npos)
                    return std::string(table) + " column " + std::to_string(i) + " holds \"" + v + "\"";
            }
        }
    }
    return {};
}

void ClearImported(TdmData& data) {
    for (const char* sql : {"DELETE FROM \"Result\"", "DELETE FROM \"Runner\"", "DELETE FROM \"Course\""})
        data.ResultsDb().Exec(sql);
}

using ImportPath = std::function<void(PrepEvent&, const std::string& bytes)>;

ImportPath EntryPath(EntryFileType type, bool update = false) {
    return [type, update](PrepEvent& ev, const std::string& bytes) {
        ImportOptions o;
        o.type = type;
        o.test = false;
        o.update = update;
        ImportEntryFile(ev.Data(), ev.Write("entries", bytes), o, ev.Clk());
    };
}

ImportPath CoursePath(CourseFileFormat format) {
    return [format](PrepEvent& ev, const std::string& bytes) {
        SaveImportedCourses(ev.Data(), 1, format, ParseCourseFile(format, bytes), true);
    };
}

// Runs every mutant of seed through path; returns how many were accepted.
int Drill(const std::string& label, const std::string& seed, const ImportPath& path, uint32_t rngSeed) {
    PrepEvent ev(2, {"M21", "W21", "Men Elite", "Open"});
    Mutator mutator(rngSeed);
    int accepted = 0;
    for (int i = 0; i < kMutantsPerSeed; ++i) {
        const std::string mutant = mutator.Mutate(seed);
        const std::string name = label + " #" + std::to_string(i);
        const std::string before = Snapshot(ev.Data());
        try {
            path(ev, mutant);
        } catch (const ImportError&) {
            EXPECT_EQ(Snapshot(ev.Data()), before) << name << ": a refused file changed the event";
            continue;
        } catch (const CourseImportError&) {
            EXPECT_EQ(Snapshot(ev.Data()), before) << name << ": a refused file changed the event";
            continue;
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": not an import error: " << e.what();
            continue;
        }
        ++accepted;
        EXPECT_EQ(FirstBadText(ev.Data()), "") << name;
        ClearImported(ev.Data());
    }
    return accepted;
}

const char* kQestaSeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<QestaExport ver="2008">
 <Qesta>
  <QestaEntry><Payment><Total>20</Total><Date>03.04.2024</Date></Payment><BankRef>RF77</BankRef>
   <Date>2024-04-01</Date><Tele phoneNumber="5551234"/><Email>a@b.ee</Email></QestaEntry>
  <EntryPerson><PersonName><Given>Tõnu</Given><Family>Kask</Family></PersonName><ClassName>M21</ClassName>
   <Club> OK Ilves </Club><CountryId value="FIN"/><BirthDate><Date>1980-01-12</Date></BirthDate><Sex>M</Sex>
   <CodeEOL>123</CodeEOL><CodeINT>X9</CodeINT><EntryDays>X0X</EntryDays><ChipCard> 8001 </ChipCard>
   <Price>12,50</Price><PaymentOK>1</PaymentOK><RentChip>1</RentChip><Price_rent>2.5</Price_rent>
   <PersonalCode>38001120000</PersonalCode></EntryPerson>
 </Qesta>
</QestaExport>
)";

const char* kZarnSeed = "1;8123456;Mari;Tamm;OK Ilves;W21\n2;8123457;Jüri;Kask;Ilves;M21\n3;4\n";
const char* kOstrelSeed =
    "E1;Ann;Kask;111;F;W21;Club;EST;True\nE2;Bob;Saar;222;M;M21;Club;FIN;0;5;3;123400\n"
    "E3;Cid;Mets;333;M;M21;Club;FIN;1;6;3;00:20:34\n";
const char* kCsvSeed = "S1;Ann;Kask;F;W21;EST;Club;5001;3\nS2;Õie;Saar;F;W21;EST;Club;5002;1\n";
const char* kOcadSeed = "x;Long;y;5.25;120;S1;0.35;31;0.4;32;0.2;F1\nx;Short;y;2,1;40;S1;0.5;33;0.3;F1\n";

TEST(ImporterDrill, EntryFiles) {
    const std::string entry1 = IofFile("v3/EntryList1.xml");
    const std::string entry2 = IofFile("v3/EntryList2.xml");
    ASSERT_FALSE(entry1.empty()) << "the official IOF examples are missing";
    struct Case {
        const char* label;
        std::string seed;
        ImportPath path;
    };
    const Case cases[] = {
        {"iof3 EntryList1", entry1, EntryPath(EntryFileType::Iof3)},
        {"iof3 EntryList1 update", entry1, EntryPath(EntryFileType::Iof3, true)},
        {"iof3 EntryList2", entry2, EntryPath(EntryFileType::Iof3)},
        {"iof2 EntryList as iof3", IofFile("v2/EntryList_example.xml"), EntryPath(EntryFileType::Iof3)},
        {"qesta", kQestaSeed, EntryPath(EntryFileType::Qesta)},
        {"qesta from iof3", entry1, EntryPath(EntryFileType::Qesta)},
        {"zarn", kZarnSeed, EntryPath(EntryFileType::Zarn)},
        {"ostrel", kOstrelSeed, EntryPath(EntryFileType::Ostrel)},
        {"csv", kCsvSeed, EntryPath(EntryFileType::CsvExcel)},
        {"csv update", kCsvSeed, EntryPath(EntryFileType::CsvExcel, true)},
    };
    uint32_t rngSeed = 1;
    int accepted = 0;
    for (const Case& c : cases) {
        ++rngSeed;
        accepted += Drill(c.label, c.seed, c.path, rngSeed);
    }
    EXPECT_GT(accepted, 50);  // enough damaged files get in for the stored texts to be checked
}

TEST(ImporterDrill, CourseFiles) {
    struct Case {
        const char* label;
        std::string seed;
        ImportPath path;
    };
    std::vector<Case> cases;
    for (const char* f : {"v3/CourseData_Individual_Step2.xml", "v3/CourseData_Individual_Step4.xml",
                          "v3/CourseData_Relay_Step2.xml", "v3/CourseData_Relay_Step4.xml"})
        cases.push_back({f, IofFile(f), CoursePath(CourseFileFormat::Iof3)});
    for (const char* f : {"v2/CourseData_example1.xml", "v2/CourseData_example2.xml"})
        cases.push_back({f, IofFile(f), CoursePath(CourseFileFormat::Iof2)});
    cases.push_back({"ocad text", kOcadSeed, CoursePath(CourseFileFormat::OcadText)});
    uint32_t rngSeed = 100;
    int accepted = 0;
    for (const Case& c : cases) {
        ASSERT_FALSE(c.seed.empty()) << c.label;
        ++rngSeed;
        accepted += Drill(c.label, c.seed, c.path, rngSeed);
    }
    EXPECT_GT(accepted, 20);
}

// The drill's own checks see the faults it is there for: an import path that stores a zero
// character or bytes that are not text, or stores part of a file it then refuses.
TEST(ImporterDrill, ChecksSeeWhatTheyGuard) {
    for (const char* bytes : {"C4D6576F6F64", "41005742"}) {  // "\xC4\xD6Wood", "A\0WB"
        SCOPED_TRACE(bytes);
        PrepEvent ev;
        const std::string clean = Snapshot(ev.Data());
        EXPECT_EQ(FirstBadText(ev.Data()), "");
        ev.Data().ResultsDb().Exec(std::string("INSERT INTO \"Runner\" (\"firstname\") VALUES (CAST(x'") + bytes +
                                   "' AS TEXT))");
        EXPECT_NE(Snapshot(ev.Data()), clean);
        EXPECT_NE(FirstBadText(ev.Data()), "");
    }
}

}  // namespace
}  // namespace orv
