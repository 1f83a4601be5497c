// Course files into the courses of a day: the text line, the numbering of the XML imports,
// what an import clears, bad files that change nothing, the IOF examples, our export checked
// against the IOF schema, and the bulk edits and class assignment.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "orvalis/db/statement.h"
#include "orvalis/prep/course_edits.h"
#include "orvalis/prep/course_export.h"
#include "orvalis/prep/course_import.h"
#include "orvalis/prep/text_file.h"
#include "prep_fixture.h"

namespace orv {
namespace {

using test::PrepTest;

// Feeds course files in three formats through ParseCourseFile and SaveImportedCourses into a fresh
// PrepTest event, then reads the saved rows back by course number. Iof3, Iof3Course, Iof2 and
// Iof2Course build minimal files, so each case shows one rule: numbering by day and file number,
// what an import clears, or what it refuses. The bulk-edit, export and class-assignment tests run
// on courses made with AddCourse. Course numbers are 1000 times the day plus a number from the
// file, lengths are in metres, and c and l are read from index 1.
std::string Iof3(const std::string& courses) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<CourseData xmlns=\"http://www.orienteering.org/datastandard/3.0\" iofVersion=\"3.0\">"
           "<Event><Name>E</Name></Event><RaceCourseData>" +
           courses + "</RaceCourseData></CourseData>";
}

// Every control gets the same leg length and the finish leg is fixed at 77, so l[kp + 1] shows
// that the finish was read.
std::string Iof3Course(const std::string& name, std::vector<int> codes, int legs = 100) {
    std::string s = "<Course><Name>" + name + "</Name><Length>3000</Length><Climb>40</Climb>"
                    "<CourseControl type=\"Start\"><Control>S2</Control></CourseControl>";
    for (int c : codes)
        s += "<CourseControl type=\"Control\"><Control>" + std::to_string(c) + "</Control><LegLength>" +
             std::to_string(legs) + "</LegLength></CourseControl>";
    return s + "<CourseControl type=\"Finish\"><Control>F</Control><LegLength>77</LegLength></CourseControl></Course>";
}

// Values are padded with spaces, so the import must trim them. The course has one control, 41,
// with a 250 m leg and 90 m to the finish.
std::string Iof2Course(int id, const std::string& cls) {
    return "<Course><CourseName> Bane </CourseName><CourseId> " + std::to_string(id) + " </CourseId><ClassShortName>" +
           cls + "</ClassShortName><CourseVariation><CourseLength>4100</CourseLength><StartPointCode> S3 </StartPointCode>"
           "<CourseControl><ControlCode> 41 </ControlCode><LegLength>250</LegLength></CourseControl>"
           "<DistanceToFinish>90</DistanceToFinish></CourseVariation></Course>";
}

std::string Iof2(const std::string& courses) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE CourseData SYSTEM \"IOFdata.dtd\">\n"
           "<CourseData><IOFVersion version=\"2.0.3\"/>" + courses + "</CourseData>";
}

class CourseImportTest : public PrepTest {
protected:
    // Parses and saves in one step on the given day. With assign set, courses are also linked to
    // the classes named in the file. Exceptions from either step reach the test.
    CourseImportReport Import(CourseFileFormat f, const std::string& content, int day = 1, bool assign = false) {
        return SaveImportedCourses(Data(), day, f, ParseCourseFile(f, content), assign);
    }
    int CourseCount() {
        Statement s = Data().ResultsDb().Prepare("SELECT COUNT(*) FROM Course");
        s.Step();
        return s.Int(0);
    }
};

// The first line has too few fields and is skipped, so Long becomes 2001 and Short 2002 on day 2.
// In Long, 5.25 km gives 5250, S1 gives start number 1, and the leg and control pairs give l[1] =
// 350 before code 31. The last leg, 0.2, goes to l[3] before F1.
TEST_F(CourseImportTest, TextLineBecomesACourseOfTheDay) {
    Import(CourseFileFormat::OcadText,
           "short;line;only\r\nx;Long;y;5.25;120;S1;0.35;31;0.4;32;0.2;F1\r\nx;Short;y;2,5;30;S2;0.1;S2;0.3;45;0.15;F1\n",
           2);
    auto c = Data().FindCourse(2001);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "Long");
    EXPECT_EQ(c->eday, 2);
    EXPECT_EQ(c->km, 5250);
    EXPECT_EQ(c->climb, 120);
    EXPECT_EQ(c->startnr, 1);
    EXPECT_EQ(c->kp, 2);
    EXPECT_EQ(c->c[1], 31);
    EXPECT_EQ(c->c[2], 32);
    EXPECT_EQ(c->l[1], 350);
    EXPECT_EQ(c->l[2], 400);
    EXPECT_EQ(c->l[3], 200);
    // A start code among the pairs is skipped with its leg.
    auto s = Data().FindCourse(2002);
    ASSERT_TRUE(s);
    // Short writes its length with a decimal comma, and 2,5 still becomes 2500.
    EXPECT_EQ(s->km, 2500);
    EXPECT_EQ(s->kp, 1);
    EXPECT_EQ(s->c[1], 45);
    EXPECT_EQ(s->l[1], 300);
    EXPECT_EQ(s->l[2], 150);
}

// The number is 1000 times the day plus the file number plus 1. CourseId 3 gives 1004 and a course
// named 7 gives 1008. The second course, Long, has no numeric name, so it takes its position 2 and
// gives 1003.
TEST_F(CourseImportTest, XmlCoursesAreNumberedByDayAndFileNumber) {
    struct Case {
        const char* name;
        CourseFileFormat format;
        std::string file;
        int expected;
    };
    const Case cases[] = {
        {"iof2 CourseId 3", CourseFileFormat::Iof2, Iof2(Iof2Course(3, "H21")), 1004},
        {"iof3 named 7", CourseFileFormat::Iof3, Iof3(Iof3Course("7", {31})), 1008},
        {"iof3 Long second", CourseFileFormat::Iof3, Iof3(Iof3Course("A", {31}) + Iof3Course("Long", {32})), 1003},
    };
    for (const Case& c : cases) {
        Import(c.format, c.file);
        EXPECT_TRUE(Data().FindCourse(c.expected)) << c.name;
    }
    // The CourseId course keeps its name trimmed, takes S3 as start number 3, and stores
    // DistanceToFinish 90 as the leg after its single control.
    auto two = Data().FindCourse(1004);
    EXPECT_EQ(two->name, "Bane");
    EXPECT_EQ(two->startnr, 3);
    EXPECT_EQ(two->l[2], 90);
    auto three = Data().FindCourse(1003);
    EXPECT_EQ(three->startnr, 2);
    EXPECT_EQ(three->km, 3000);
    EXPECT_EQ(three->l[2], 77);
}

TEST_F(CourseImportTest, XmlClearsPastTheNewEndTextKeepsOldControls) {
    // The course gets five controls and six legs of 100 to 600 m, so the shorter import has
    // something to clear.
    CourseRow old = AddCourse(1002, 1, {31, 32, 33, 34, 35});
    CourseRow before = *Data().FindCourse(1002);
    CourseRow after = before;
    for (int k = 1; k <= 6; ++k) after.l[static_cast<size_t>(k)] = 100 * k;
    Data().UpdateCourse(before, after);
    // The course named 1 maps to 1002 and brings three controls with 111 m legs.
    Import(CourseFileFormat::Iof3, Iof3(Iof3Course("1", {41, 42, 43}, 111)));
    auto c = Data().FindCourse(1002);
    EXPECT_EQ(c->kp, 3);
    EXPECT_EQ(c->c[3], 43);
    EXPECT_EQ(c->c[4], 0);
    EXPECT_EQ(c->c[5], 0);
    EXPECT_EQ(c->l[4], 77);  // the finish leg
    EXPECT_EQ(c->l[5], 0);
    // The row is updated in place, so its id survives the import.
    EXPECT_EQ(c->id, old.id);

    // The text import finds the course by name and leaves codes past its end.
    AddCourse(1500, 1, {51, 52, 53, 54, 55});
    // C1500 is the name AddCourse gives course 1500. As the first text line of day 1 it is found
    // again as 1001, with its two new controls, while codes 53 and 55 remain from before.
    Import(CourseFileFormat::OcadText, "x;C1500;y;1;0;S1;0.1;61;0.1;62;0.1;F1\n");
    auto t = Data().FindCourse(1001);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kp, 2);
    EXPECT_EQ(t->c[1], 61);
    EXPECT_EQ(t->c[3], 53);
    EXPECT_EQ(t->c[5], 55);
}

TEST_F(CourseImportTest, BadFilesAreRefusedWithAMessageAndChangeNothing) {
    // Builds 500 leg and code pairs, with codes cycling through 31 to 230.
    std::string many = "x;Huge;y;1;0;S1";
    for (int i = 0; i < 500; ++i) many += ";0.1;" + std::to_string(31 + i % 200);
    many += ";0.1;F1\n";
    std::string many3;
    std::vector<int> codes(106, 31);
    many3 = Iof3(Iof3Course("Big", codes));
    struct Case {
        const char* name;
        CourseFileFormat format;
        std::string file;
        const char* message;
    };
    // Each message is matched as a substring of what(). The entity case is refused because the
    // file declares entities.
    const Case cases[] = {
        {"empty text", CourseFileFormat::OcadText, "", "no course lines"},
        {"empty xml", CourseFileFormat::Iof3, "", "empty"},
        {"truncated xml", CourseFileFormat::Iof3, Iof3(Iof3Course("A", {31})).substr(0, 200), "not a readable XML"},
        {"500 controls", CourseFileFormat::OcadText, many, "course \"Huge\" has 500 controls"},
        {"106 controls", CourseFileFormat::Iof3, many3, "course \"Big\" has 106 controls"},
        {"letters as code", CourseFileFormat::OcadText, "x;A;y;1;0;S1;0.1;3x;0.1;F1\n", "course \"A\": control code \"3x\""},
        {"letters as xml code", CourseFileFormat::Iof2,
         Iof2("<Course><CourseName>B</CourseName><CourseId>1</CourseId><CourseVariation><CourseControl>"
              "<ControlCode>abc</ControlCode></CourseControl></CourseVariation></Course>"),
         "control code \"abc\""},
        {"negative leg", CourseFileFormat::OcadText, "x;A;y;1;0;S1;-0.1;31;0.1;F1\n", "leg length -0.1 is negative"},
        {"negative length", CourseFileFormat::Iof3,
         Iof3("<Course><Name>N</Name><Length>-5</Length><CourseControl type=\"Start\"><Control>S1</Control>"
              "</CourseControl></Course>"),
         "length -5 is negative"},
        {"not course data", CourseFileFormat::Iof3, "<?xml version=\"1.0\"?><ResultList/>", "not a CourseData file"},
        {"entity", CourseFileFormat::Iof3,
         "<?xml version=\"1.0\"?><!DOCTYPE CourseData [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<CourseData><RaceCourseData><Course><Name>&x;</Name></Course></RaceCourseData></CourseData>",
         "declare entities"},
        {"iof3 file read as iof2", CourseFileFormat::Iof2, Iof3(Iof3Course("A", {31})), "has no Course"},
        {"name not utf-8", CourseFileFormat::Iof3, Iof3("<Course><Name>\xC4\xD6</Name></Course>"),
         "Name on line 2 holds bytes that are not UTF-8 text"},
        {"zero reference", CourseFileFormat::Iof2,
         Iof2("<Course><CourseName>A&#0;B</CourseName><CourseId>1</CourseId></Course>"),
         "CourseName on line 3 holds the reference &#0;"},
        {"huge length", CourseFileFormat::Iof3, Iof3("<Course><Name>N</Name><Length>1e300</Length></Course>"),
         "length 1e300 is too large"},
    };
    for (const Case& c : cases) {
        try {
            Import(c.format, c.file);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const CourseImportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // After every refusal the course table is still empty.
    EXPECT_EQ(CourseCount(), 0);
}

TEST_F(CourseImportTest, AFailingSaveLeavesNoCourseBehind) {
    AddCourse(1002, 2, {31});  // takes the number the second line will want
    // Line A would be saved as 1001, but line B collides with the existing 1002. A count of 1
    // shows that A was undone along with the failed save.
    EXPECT_THROW(Import(CourseFileFormat::OcadText, "x;A;y;1;0;S1;0.1;31;0.1;F1\nx;B;y;1;0;S1;0.1;32;0.1;F1\n"),
                 std::exception);
    EXPECT_EQ(CourseCount(), 1);
}

TEST_F(CourseImportTest, OfficialIof3ExamplesImport) {
    struct Case {
        const char* file;
        int courses;
    };
    const Case cases[] = {{"CourseData_Individual_Step2.xml", 2},
                          {"CourseData_Individual_Step4.xml", 2},
                          {"CourseData_Relay_Step2.xml", 3},
                          {"CourseData_Relay_Step4.xml", 3}};
    for (const Case& c : cases) {
        // Parsing alone must find two or three courses in each IOF 3.0 example under test::IofDir.
        const auto courses = ParseIofCourseData3(ReadTextFile(test::IofDir() + "/v3/" + c.file));
        EXPECT_EQ(courses.size(), static_cast<size_t>(c.courses)) << c.file;
    }
    // Adding the class gives the assignment step a class it can match.
    AddClass("Men Elite");
    const auto r = Import(CourseFileFormat::Iof3, ReadTextFile(test::IofDir() + "/v3/CourseData_Individual_Step2.xml"),
                          1, true);
    EXPECT_EQ(r.courses, 2);
    // Course A, first in the file, becomes 1002. It has 2960 m and eight controls, and l[9] is its
    // finish leg.
    auto a = Data().FindCourse(1002);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(a->km, 2960);
    EXPECT_EQ(a->kp, 8);
    EXPECT_EQ(a->c[1], 31);
    EXPECT_EQ(a->l[1], 410);
    EXPECT_EQ(a->c[8], 100);
    EXPECT_EQ(a->l[9], 150);
}

TEST_F(CourseImportTest, OfficialIof2ExampleImportsAndAssignsClasses) {
    // Only D 21 E1 exists, so exactly one class is assigned and H 21 E1 heads the unmatched names.
    AddClass("D 21 E1");
    const auto r = Import(CourseFileFormat::Iof2, ReadTextFile(test::IofDir() + "/v2/CourseData_example1.xml"), 1, true);
    EXPECT_GT(r.courses, 1);
    auto c = Data().FindCourse(1001);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "Bane 01");
    EXPECT_EQ(c->km, 7600);
    EXPECT_EQ(c->startnr, 1);
    EXPECT_EQ(c->c[1], 40);
    EXPECT_EQ(c->l[1], 599);
    EXPECT_EQ(Data().ClassCourse("D 21 E1", 1), 1001);
    EXPECT_EQ(r.assigned, 1);
    ASSERT_FALSE(r.unmatched.empty());
    EXPECT_EQ(r.unmatched.front(), "H 21 E1");
    // Each unmatched name is followed by a semicolon after the fixed prefix.
    EXPECT_EQ(UnmatchedClassesText({"A", "B"}), "No classes in class list :A;B;");
}

TEST_F(CourseImportTest, ExportValidatesAgainstTheIofSchemaAndReadsBack) {
    Import(CourseFileFormat::OcadText, "x;Long;y;5.25;120;S1;0.35;31;0.4;32;0.2;F1\nx;Open;y;1;0;S2;0;33;0;F1\n");
    CourseExportHeader h;
    // The markup characters in the event name must be escaped for the schema check to pass.
    h.eventName = "Cup & <Co>";
    h.eventDate = Date{2026, 6, 1};
    h.createTime = LocalDateTime{2026, 6, 1, 8, 30, 0};
    const std::string xml = CourseDataXml(Data(), 1, h);
    const std::string file = dir_.File("courseList.xml");
    WriteFileAtomically(file, xml);
    // Needs xmllint on the PATH. An exit status of 0 means the export passed IOF.xsd.
    const std::string cmd = "xmllint --noout --schema " + test::IofDir() + "/v3/IOF.xsd " + file + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << xml;
    EXPECT_NE(xml.find("creator=\"Relvado\""), std::string::npos);
    // The course number is written out as the DB id.
    EXPECT_NE(xml.find("<Id type=\"DB\">1001</Id>"), std::string::npos);
    const auto back = ParseIofCourseData3(xml);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].controls, (std::vector<int>{31, 32}));
    // Reading the export back turns the 0.35, 0.4 and 0.2 km legs into 350, 400 and 200 m.
    EXPECT_EQ(back[0].legs, (std::vector<int>{350, 400, 200}));
    EXPECT_EQ(back[0].startnr, 1);
    EXPECT_EQ(back[1].legs, (std::vector<int>{0, 0}));  // zero legs are left out
}

TEST_F(CourseImportTest, ChangeControlAndDistanceToStartTouchOnlyTheDay) {
    // Course 1001 holds 31 twice, 1002 has 310 with start 2, and 2001 on day 2 has 31.
    AddCourse(1001, 1, {31, 40, 31}, 1);
    AddCourse(1002, 1, {45, 310}, 2);
    AddCourse(2001, 2, {31}, 1);
    // The result counts courses changed: 1001 changes both of its codes yet counts once. 310 is
    // not a match for 31, and day 2 is left alone.
    EXPECT_EQ(ChangeControl(Data(), 1, "31", "131"), 1);
    EXPECT_EQ(Data().FindCourse(1001)->c[1], 131);
    EXPECT_EQ(Data().FindCourse(1001)->c[3], 131);
    EXPECT_EQ(Data().FindCourse(1002)->c[2], 310);
    EXPECT_EQ(Data().FindCourse(2001)->c[1], 31);
    // The course is chosen by its start number, so "2" picks 1002.
    EXPECT_EQ(SetDistanceToStart(Data(), 1, "2", "650"), 1);
    EXPECT_EQ(Data().FindCourse(1002)->to_start_m, "650");
    EXPECT_EQ(Data().FindCourse(1001)->to_start_m, "");
    // A distance that is not a number is stored as "0".
    EXPECT_EQ(SetDistanceToStart(Data(), 1, "1", "abc"), 1);
    EXPECT_EQ(Data().FindCourse(1001)->to_start_m, "0");
    const auto lines = CourseTableLines(Data(), 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "      131  40 131");
}

TEST_F(CourseImportTest, AssignmentRefusesAClassOnTwoCourses) {
    AddCourse(1001, 1, {31});
    AddCourse(1002, 1, {32});
    AddClass("H21", {1001});
    AddClass("D21");
    auto rows = ReadCourseAssignment(Data(), 1);
    ASSERT_EQ(rows.size(), 2u);
    // Rows are keyed as number/name.
    EXPECT_EQ(rows[0].key, "1001/C1001");
    EXPECT_EQ(AssignmentValueText(rows[0].classes), "H21;");
    rows[1].classes = {"H21", "D21"};
    // H21 appears on both rows, which is reported as a conflict, and saving refuses it.
    EXPECT_EQ(AssignmentConflictText(AssignmentConflicts(rows)), "Check classe(s):H21 ");
    EXPECT_THROW(SaveCourseAssignment(Data(), 1, rows), std::invalid_argument);
    rows[0].classes.clear();
    // X99 is not a class, so saving returns it and still assigns the others.
    rows[1].classes.push_back("X99");
    EXPECT_EQ(SaveCourseAssignment(Data(), 1, rows), (std::vector<std::string>{"X99"}));
    // H21 and D21 now run course 1002 on day 1, while D21 has no course on day 2.
    EXPECT_EQ(Data().ClassCourse("H21", 1), 1002);
    EXPECT_EQ(Data().ClassCourse("D21", 1), 1002);
    EXPECT_EQ(Data().ClassCourse("D21", 2), 0);
}

}  // namespace
}  // namespace orv
