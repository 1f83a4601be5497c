// Entry import: each file type's mapping and edge cases, the official IOF examples, trial
// runs, failing files that store nothing, and updates of runners already entered.
#include "orvalis/prep/entry_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "orvalis/db/event_database.h"
#include "orvalis/db/row_values.h"
#include "orvalis/db/statement.h"
#include "orvalis/prep/xml_entry_readers.h"
#include "competitors_fixture.h"

namespace orv {
namespace {

using test::PrepEvent;

ImportOptions Opt(EntryFileType type, bool test = false) {
    ImportOptions o;
    o.type = type;
    o.test = test;
    return o;
}

// Writes the bytes to a file of the given name in the fixture's directory and imports that path
// with the fixture's clock, so each test goes through the same file-reading path as a real import.
// The default name ends in .txt, and the XML tests pass their own name.
ImportReport Import(PrepEvent& ev, const std::string& bytes, const ImportOptions& o, const char* name = "in.txt") {
    return ImportEntryFile(ev.Data(), ev.Write(name, bytes), o, ev.Clk());
}

// Returns the ImportError message, or "no error" when the import succeeds, so an EXPECT_EQ on a
// message also fails readably when nothing was refused. Exceptions of other types are not caught
// here and fail the test.
std::string ErrorOf(PrepEvent& ev, const std::string& bytes, const ImportOptions& o) {
    try {
        Import(ev, bytes, o);
    } catch (const ImportError& e) {
        return e.what();
    }
    return "no error";
}

TEST(ZarnImport, FourFieldsGiveExactlyThoseValues) {
    PrepEvent ev;
    // The file has three lines: six fields, then four fields, then two fields. The four-field line
    // has no club or class field at all.
    const auto rep = Import(ev, "1;555;Ann;Kask;OK Ilves;M21\n12;8123456;Mari;Tamm\n3;4\n", Opt(EntryFileType::Zarn));
    EXPECT_EQ(rep.count, 2);  // the two-field line is skipped and not counted
    const auto rs = ev.Runners();
    ASSERT_EQ(rs.size(), 2u);
    // The runners come back in file order, so rs[1] is the second line, Mari.
    EXPECT_EQ(rs[1].number, 12);
    EXPECT_EQ(rs[1].chipnr, "8123456");
    EXPECT_EQ(rs[1].firstname, "Mari");
    EXPECT_EQ(rs[1].lastname, "Tamm");
    EXPECT_EQ(rs[1].club, "");  // not carried over from the line before
    EXPECT_EQ(rs[1].class_, "");
    EXPECT_EQ(rs[0].club, "OK Ilves");
    EXPECT_EQ(ev.Data().ReadResults(rs[0].id).size(), 2u);  // the record rules ran
}

TEST(ZarnImport, NumberFieldChoosesTheColumn) {
    struct Case {
        const char* name;
        NumberField field;
        int number, codenr;
    };
    // Each case names where the leading "77" of field 1 must land: the bib number, the code
    // number, or neither for Id, where both stay 0.
    for (const Case& c : {Case{"number", NumberField::Number, 77, 0}, Case{"codenr", NumberField::CodeNr, 0, 77},
                          Case{"id", NumberField::Id, 0, 0}}) {
        SCOPED_TRACE(c.name);
        PrepEvent ev;
        ImportOptions o = Opt(EntryFileType::Zarn);
        o.numberField = c.field;
        Import(ev, "77x;1;A;B\n", o);  // field 1 is read leniently
        EXPECT_EQ(ev.Runners().at(0).number, c.number);
        EXPECT_EQ(ev.Runners().at(0).codenr, c.codenr);
    }
}

TEST(ZarnImport, StartTimesOnlyWithAndWithoutLocalTime) {
    for (bool local : {true, false}) {
        SCOPED_TRACE(local);
        PrepEvent ev;
        auto events = ev.Data().ReadEvents();
        EventRow day1 = events.at(0);
        // The first race's event time is set to 10:00:00, or 36000 s, which gives the local-time
        // case a time to subtract.
        day1.etime = 10 * 3600;
        ev.Data().UpdateEvent(events.at(0), day1);
        const RunnerRow r = ev.AddRunner("Mari", "M21", 12);
        ImportOptions o = Opt(EntryFileType::Zarn);
        o.startTimesOnly = true;
        o.localTime = local;
        // There are three lines: number 12 with a clock time and course 7, number 99 with no such
        // runner, and number 12 again with only three fields. All three are counted, but only the
        // first sets a start.
        const auto rep = Import(ev, "12;x;y;z;w;v;10:31:15,5;7\n99;x;y;z;w;v;10:00:00\n12;x;y\n", o);
        EXPECT_EQ(rep.count, 3);
        EXPECT_EQ(rep.startTimes, 1);  // number 99 is passed over silently
        const auto res = ev.Data().FindResult(r.id, 1);
        // 10:31:15,5 is 37875.5 s, stored as 3787550 hundredths. With local time the 10:00:00
        // event time is taken off first, leaving 1875.5 s, or 187550. The later three-field line
        // for 12 does not overwrite it.
        EXPECT_EQ(res->starttime, local ? 187550 : 3787550);
        EXPECT_EQ(res->coursenr, 7);
        // The start-times mode added no runner for 99.
        EXPECT_EQ(ev.Runners().size(), 1u);
    }
}

TEST(OstrelImport, StartTimeAsNumberOrClock) {
    PrepEvent ev;
    const std::string file =
        "E1;Ann;Kask;111;F;W21;Club;EST;True\n"
        "E2;Bob;Saar;222;M;M21;Club;FIN;0;5;3;123400\n"
        "E3;Cid;Mets;333;M;M21;Club;FIN;1;6;3;00:20:34\n"
        "short;line\n";
    const auto rep = Import(ev, file, Opt(EntryFileType::Ostrel));
    EXPECT_EQ(rep.count, 3);
    const auto rs = ev.Runners();
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_EQ(rs[0].codestr, "E1");
    EXPECT_EQ(rs[0].resultlevel, 1);
    EXPECT_EQ(rs[0].number, 0);
    EXPECT_EQ(rs[0].country, "EST");
    // With no start-time field the stored start is -1.
    EXPECT_EQ(ev.Data().FindResult(rs[0].id, 1)->starttime, -1);
    EXPECT_EQ(rs[1].number, 5);
    EXPECT_EQ(rs[1].resultlevel, 0);
    EXPECT_EQ(ev.Data().FindResult(rs[1].id, 1)->starttime, 123400);
    EXPECT_EQ(ev.Data().FindResult(rs[2].id, 1)->starttime, 123400);
    EXPECT_EQ(ev.Data().FindResult(rs[2].id, 1)->coursenr, 3);
    EXPECT_EQ(ev.Data().FindResult(rs[2].id, 1)->number, 6);
}

TEST(CsvImport, OnlyNineFieldLines) {
    PrepEvent ev;
    // The second line has eight fields and the third has ten. With the first also refused, none of
    // the three is stored.
    const std::string file =
        "S1;Ann;Kask;F;W21;EST;\"Club; A\";5001;3\n"
        "S2;Bob;Saar;M;M21;EST;Club;5002\n"
        "S3;Bob;Saar;M;M21;EST;Club;5002;1;extra\n";
    const auto rep = Import(ev, file, Opt(EntryFileType::CsvExcel));
    EXPECT_EQ(rep.count, 0);  // the quoted ";" makes the first line ten fields
    // A clean nine-field line does import into the same event. Field 8 gives the chip and field 9
    // the start group.
    const auto rep2 = Import(ev, "S1;Ann;Kask;F;W21;EST;Club;5001;3\n", Opt(EntryFileType::CsvExcel));
    EXPECT_EQ(rep2.count, 1);
    const auto r = ev.Runners().at(0);
    EXPECT_EQ(r.codestr, "S1");
    EXPECT_EQ(r.sex, "F");
    EXPECT_EQ(r.chipnr, "5001");
    EXPECT_EQ(r.group, 3);
}

// Lines a type's layout leaves out are named in the report (rows of blanks and separators,
// as spreadsheets write them, are not), so a file in another layout does not import "0" unseen.
TEST(TextImport, SkippedLinesAreNamed) {
    // Each case gives a type, a file, the stored count and the exact report text. An empty text
    // means no line was named.
    struct Case {
        const char* name;
        EntryFileType type;
        const char* file;
        int count;
        const char* text;
    };
    const Case cases[] = {
        {"zarn", EntryFileType::Zarn, "1;555;Ann\n\n;;\n   \n2;556\nNumber\n", 1,
         "skipped 2 lines (fewer than 3 fields): line 5, line 6"},
        {"ostrel", EntryFileType::Ostrel, "E1;Ann;Kask;111;F;W21;Club;EST;True\nshort;line\n", 1,
         "skipped 1 line (fewer than 9 fields): line 2"},
        {"csv quoted separator", EntryFileType::CsvExcel,
         ";;;;;;;;\nS1;Ann;Kask;F;W21;EST;\"Club; A\";5001;3\nS2;Bob;Saar;M;M21;EST;Club;5002\n", 0,
         "skipped 2 lines (not exactly 9 fields): line 2, line 3"},
        {"nothing skipped", EntryFileType::CsvExcel, "S1;Ann;Kask;F;W21;EST;Club;5001;3\n;;;;\n", 1, ""},
    };
    for (const Case& c : cases) {
        PrepEvent ev;
        const auto rep = Import(ev, c.file, Opt(c.type));
        EXPECT_EQ(rep.count, c.count) << c.name;
        EXPECT_EQ(SkippedLinesText(rep), c.text) << c.name;
    }
    // A report built by hand with twelve skipped lines shows that the text stops after ten names
    // and ends with "...".
    ImportReport many;
    many.skipRule = "fewer than 3 fields";
    for (int i = 1; i <= 12; ++i) many.skipped.push_back("line " + std::to_string(i));
    EXPECT_EQ(SkippedLinesText(many),
              "skipped 12 lines (fewer than 3 fields): line 1, line 2, line 3, line 4, line 5, line 6, line 7, line 8, "
              "line 9, line 10, ...");
}

TEST(TextImport, EncodingsAreStoredAsUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The same name is written three ways: as plain UTF-8, as UTF-8 after a byte order mark with
    // CRLF, and as single CP1257 bytes with CRLF. All three must be stored as the same UTF-8 text
    // with the line end dropped.
    for (const Case& c : {Case{"utf8", "1;1;Tõnu;Õun\n"}, Case{"bom", "\xEF\xBB\xBF" "1;1;Tõnu;Õun\r\n"},
                          Case{"cp1257", "1;1;T\xF5nu;\xD5un\r\n"}}) {
        SCOPED_TRACE(c.name);
        PrepEvent ev;
        Import(ev, c.bytes, Opt(EntryFileType::Zarn));
        EXPECT_EQ(ev.Runners().at(0).firstname, "Tõnu");
        EXPECT_EQ(ev.Runners().at(0).lastname, "Õun");
    }
}

TEST(TextImport, BadInputStoresNothingAndNamesTheLine) {
    struct Case {
        const char* name;
        EntryFileType type;
        std::string bytes;
        std::string message;
    };
    // The ninth field is 100000 sevens followed by an "x". Only the first 30 characters of its
    // message are compared below.
    const std::string longLine = "S1;Ann;Kask;F;W21;EST;Club;5001;" + std::string(100000, '7') + "x\n";
    // Byte places count from 1. In "1;2;3" followed by a zero byte, the zero is byte 6, and in
    // "1;2;" followed by 0x81 that byte is number 5. The blank_number case shows a field of one
    // space is not read as zero.
    const Case cases[] = {
        {"not_whole", EntryFileType::CsvExcel, "S1;A;B;F;W21;EST;C;1;2\nS2;A;B;F;W21;EST;C;1;12a\n",
         "Error in line 2: field 9 \"12a\" is not a whole number"},
        {"blank_number", EntryFileType::CsvExcel, "S1;A;B;F;W21;EST;C;1; \n", "Error in line 1: field 9 \" \" is not a whole number"},
        {"ostrel_number", EntryFileType::Ostrel, "E;A;B;1;M;M21;C;EST;0;x\n", "Error in line 1: field 10 \"x\" is not a whole number"},
        {"binary", EntryFileType::Zarn, std::string("1;2;3\0\x01\x02", 8), "Not a text file: byte 6 is a zero byte"},
        {"xml_as_text", EntryFileType::Zarn, "<?xml version=\"1.0\"?>\n<a>1;2;3</a>\n",
         "The file is an XML file, not a text entry file"},
        {"undefined_byte", EntryFileType::Zarn, "1;2;\x81\n", "Byte 5 (0x81) is not a character of code page CP1257"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepEvent ev;
        EXPECT_EQ(ErrorOf(ev, c.bytes, Opt(c.type)), c.message);
        // Each refusal leaves the runner table empty, whichever line failed.
        EXPECT_TRUE(ev.Runners().empty());
    }
    PrepEvent ev;
    EXPECT_EQ(ErrorOf(ev, longLine, Opt(EntryFileType::CsvExcel)).substr(0, 30), "Error in line 1: field 9 \"7777");
    // An empty file is not an error: it imports nothing and reports a count of 0.
    EXPECT_EQ(Import(ev, "", Opt(EntryFileType::Zarn)).count, 0);
    // A path that does not exist is refused with ImportError rather than read as an empty file.
    EXPECT_THROW(ImportEntryFile(ev.Data(), ev.Dir() + "/missing.txt", Opt(EntryFileType::Zarn), ev.Clk()), ImportError);
}

// Text files are read line by line: an 8-bit byte is named by its place in the file, and a
// UTF-8 character cut by the reader's piece boundary still makes a UTF-8 file.
TEST(TextImport, ReadAsAStream) {
    PrepEvent ev;
    // The place counts from the start of the file, not the line. The first line is bytes 1 to 6,
    // so 0x81 on the second line is byte 11.
    EXPECT_EQ(ErrorOf(ev, "1;2;x\n1;2;\x81\n", Opt(EntryFileType::Zarn)),
              "Byte 11 (0x81) is not a character of code page CP1257");
    // The reader takes 64 KiB at a time; the second line's "Õ" spans bytes 65536 and 65537.
    std::string file = "S0;" + std::string(65507, 'a') + ";B;F;W21;EST;Club;1;1\n";
    file += "S1;\xC3\x95ie;Saar;F;W21;EST;Club;5002;1\n";
    ASSERT_EQ(file.substr(65535, 2), "\xC3\x95");
    // Both lines are stored and the name comes out whole, so the pair split across pieces was
    // joined again rather than read as two 8-bit bytes.
    EXPECT_EQ(Import(ev, file, Opt(EntryFileType::CsvExcel)).count, 2);
    EXPECT_EQ(ev.Runners().at(1).firstname, "Õie");
}

// A file far larger than any entry list is refused: by its size before it is read, or by
// its count of records while it is read; nothing is stored.
TEST(TextImport, FilesFarLargerThanAnyEntryListAreRefused) {
    PrepEvent ev;
    // The file starts with one valid line and is then grown to 100 MiB. Only its size can refuse
    // it, before any line is looked at.
    const std::string huge = ev.Write("huge.csv", "S1;Ann;Kask;F;W21;EST;Club;5001;3\n");
    std::filesystem::resize_file(huge, 100u * 1024u * 1024u);
    // Both a text type and the XML type are refused with the same size message, which gives the
    // path.
    for (EntryFileType type : {EntryFileType::CsvExcel, EntryFileType::Iof3}) {
        try {
            ImportEntryFile(ev.Data(), huge, Opt(type), ev.Clk());
            ADD_FAILURE() << "accepted";
        } catch (const ImportError& e) {
            // 100 * 1024 * 1024 bytes is shown as 100.0 MB, so the message counts a MB as 1024 *
            // 1024 bytes.
            EXPECT_EQ(std::string(e.what()), huge + " is 100.0 MB; entry files are read up to 64.0 MB, far more than any "
                                                    "entry list needs");
        }
    }
    std::string many;
    // The loop runs kMaxEntryRecords + 1 times, one line past the limit, and the message names
    // that first line past it. By the message's own numbers the limit is 100000.
    for (int i = 0; i <= kMaxEntryRecords; ++i) many += "S;A;B;F;W21;EST;C;1;1\n";
    EXPECT_EQ(ErrorOf(ev, many, Opt(EntryFileType::CsvExcel)),
              "The file gives more than 100000 entries (at line 100001); that is far more than any entry list, so it "
              "is not read");
    // The import is refused at the record limit, and none of the lines read before it is stored.
    EXPECT_TRUE(ev.Runners().empty());
}

TEST(TextImport, TrialRunCountsAndStoresNothing) {
    PrepEvent ev;
    std::string file;
    // The file is fifty four-field lines of the form "i;1000+i;Ai;B", each a new runner.
    for (int i = 1; i <= 50; ++i) file += std::to_string(i) + ";" + std::to_string(1000 + i) + ";A" + std::to_string(i) + ";B\n";
    const auto rep = Import(ev, file, Opt(EntryFileType::Zarn, true));
    EXPECT_EQ(rep.count, 50);
    EXPECT_EQ(rep.added, 50);
    EXPECT_TRUE(ev.Runners().empty());
    // The Result table is counted directly as well. The record rules that add result rows on a
    // real import, as in the first test, wrote nothing during the trial.
    Statement s = ev.Data().ResultsDb().Prepare("SELECT COUNT(*) FROM Result");
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.Int(0), 0);
}

// This IOF 3.0 list has two entries. The first fills nearly every mapped element, including two
// Ids of type EST, an IOF Id, two classes, two race numbers, a fee and a chip-rent service. The
// second holds only a Person with an IOF Id and sex X.
const char* kIofEntries = R"(<?xml version="1.0" encoding="UTF-8"?>
<EntryList xmlns="http://www.orienteering.org/datastandard/3.0" iofVersion="3.0">
  <Event><Name>Test</Name></Event>
  <PersonEntry>
    <Person sex="F">
      <Id type="EST">1</Id><Id type="EST">4711</Id><Id type="IOF">0815</Id>
      <Name><Family>Kask</Family><Given>Ann</Given></Name>
      <BirthDate>1990-02-28</BirthDate>
      <Nationality code="EST">Estonia</Nationality>
      <Contact type="MobilePhoneNumber">+372 555</Contact>
      <Contact type="EmailAddress">ann@example.org</Contact>
    </Person>
    <Organisation><Name>OK Ilves</Name></Organisation>
    <ControlCard>8123456</ControlCard>
    <Class><Name>W21</Name></Class>
    <Class><Name>W35</Name></Class>
    <RaceNumber>1</RaceNumber><RaceNumber>3</RaceNumber>
    <AssignedFee><Fee modifyTime="2024-04-02T10:00:00+03:00"><Name>Entry</Name><Amount>12.5</Amount></Fee></AssignedFee>
    <ServiceRequest><Service><Name>ChipRent</Name></Service>
      <AssignedFee><Fee><Name>Rent</Name><Amount>3</Amount></Fee></AssignedFee></ServiceRequest>
    <EntryTime>2024-04-01T18:20:05+03:00</EntryTime>
  </PersonEntry>
  <PersonEntry>
    <Person sex="X"><Id type="IOF">5</Id><Name><Family>Saar</Family><Given>Bob</Given></Name></Person>
  </PersonEntry>
</EntryList>)";

TEST(IofImport, PersonEntryMapping) {
    PrepEvent ev;
    const auto rep = Import(ev, kIofEntries, Opt(EntryFileType::Iof3), "in.xml");
    EXPECT_EQ(rep.count, 2);
    const auto rs = ev.Runners();
    ASSERT_EQ(rs.size(), 2u);
    const RunnerRow& a = rs[0];
    EXPECT_EQ(a.codenr, 4711);  // the last Id of the type
    // The IOF Id "0815" is stored in codestr as "815".
    EXPECT_EQ(a.codestr, "815");
    EXPECT_EQ(a.firstname, "Ann");
    EXPECT_EQ(a.lastname, "Kask");
    EXPECT_EQ(a.sex, "F");
    // Of the two classes only the first, W21, is stored.
    EXPECT_EQ(a.class_, "W21");
    EXPECT_EQ(a.club, "OK Ilves");
    EXPECT_EQ(a.country, "EST");
    EXPECT_EQ(a.chipnr, "8123456");
    // The Amount 12.5 is stored as 1250 hundredths, and feedate is the day of the Fee's
    // modifyTime.
    EXPECT_EQ(a.fee, 1250);
    EXPECT_EQ(a.feedate, (Date{2024, 4, 2}));
    // Race numbers 1 and 3 mark places 1 and 3 of the ten-place start-day string.
    EXPECT_EQ(a.startdays, "X-X-------");
    EXPECT_EQ(a.birthday, (Date{1990, 2, 28}));
    EXPECT_TRUE(a.chip_rent);
    // The ChipRent service sets chip_rent, and its fee of 3 becomes the rent of 300.
    EXPECT_EQ(a.ChipRentFee, 300);
    EXPECT_EQ(a.entrydate, (Date{2024, 4, 1}));
    EXPECT_EQ(a.contact_phone, "+372 555");
    EXPECT_EQ(a.email, "ann@example.org");
    EXPECT_EQ(a.group, 1);  // the default start group
    // Without class, fee and Id of the configured types: empty values, no failure.
    const RunnerRow& b = rs[1];
    // With no EST Id the code number stays 0 and the IOF Id alone fills codestr. Sex X maps to an
    // empty sex.
    EXPECT_EQ(b.codenr, 0);
    EXPECT_EQ(b.codestr, "5");
    EXPECT_EQ(b.sex, "");
    EXPECT_EQ(b.class_, "");
    EXPECT_EQ(b.fee, 0);
    // With no RaceNumber, all ten days are marked.
    EXPECT_EQ(b.startdays, "XXXXXXXXXX");
    EXPECT_FALSE(b.chip_rent);
}

TEST(IofImport, OfficialExamples) {
    // The examples are read from the tree named by ORV_SOURCE_DIR. The test fails, rather than
    // skips, when the variable is unset or the file is not there.
    const char* src = std::getenv("ORV_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const std::string path = std::string(src) + "/../shared/iof/v3/EntryList1.xml";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    PrepEvent ev;
    const auto rep = ImportEntryFile(ev.Data(), path, Opt(EntryFileType::Iof3), ev.Clk());
    EXPECT_EQ(rep.count, 3);
    const auto rs = ev.Runners();
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_EQ(rs[0].firstname, "George");
    EXPECT_EQ(rs[0].lastname, "Wood");
    EXPECT_EQ(rs[0].club, "OC Back and Forth");
    EXPECT_EQ(rs[0].chipnr, "794021");
    EXPECT_EQ(rs[0].class_, "Men Elite");
    EXPECT_EQ(rs[0].entrydate, (Date{2011, 7, 14}));
    // The second person has no chip in the example and the third has no club, so both are stored
    // empty.
    EXPECT_EQ(rs[1].chipnr, "");
    EXPECT_EQ(rs[2].club, "");
    EXPECT_EQ(rs[2].class_, "Open");
    // The second example is a team entry list: no PersonEntry, nothing stored.
    PrepEvent ev2;
    EXPECT_EQ(ImportEntryFile(ev2.Data(), std::string(src) + "/../shared/iof/v3/EntryList2.xml",
                              Opt(EntryFileType::Iof3), ev2.Clk()).count, 0);
}

TEST(IofImport, BadDocumentsStoreNothing) {
    struct Case {
        const char* name;
        std::string xml;
        std::string start;  // of the message
    };
    // Each document starts with one valid entry, so each failure falls in PersonEntry 2, counted
    // from 1. The empty runner table afterwards shows the valid first entry is not stored either.
    const std::string head = "<EntryList><PersonEntry><Person><Name><Given>A</Given></Name></Person></PersonEntry>";
    // A cut-off document and an empty file get the same well-formedness message. A well-formed
    // file with another root is refused by its type, and race_11 shows race numbers are held to 1
    // to 10.
    const Case cases[] = {
        {"bad_date", head + "<PersonEntry><Person><BirthDate>2023-02-30</BirthDate></Person></PersonEntry></EntryList>",
         "Error in PersonEntry 2: \"2023-02-30\" is not a valid date"},
        {"race_11", head + "<PersonEntry><RaceNumber>11</RaceNumber></PersonEntry></EntryList>",
         "Error in PersonEntry 2: race number \"11\" is not one of 1 to 10"},
        {"amount", head + "<PersonEntry><AssignedFee><Fee><Amount>12a</Amount></Fee></AssignedFee></PersonEntry></EntryList>",
         "Error in PersonEntry 2: amount \"12a\" is not a number"},
        {"truncated", head + "<PersonEntry><Person>", "The entry file is not well-formed XML"},
        {"wrong_type", "<ResultList/>", "Not an IOF XML 3.0 entry list"},
        {"empty", "", "The entry file is not well-formed XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepEvent ev;
        const std::string msg = ErrorOf(ev, c.xml, Opt(EntryFileType::Iof3));
        // Only the start of the message is compared, since more may follow it.
        EXPECT_EQ(msg.substr(0, c.start.size()), c.start) << msg;
        EXPECT_TRUE(ev.Runners().empty());
    }
}

// Texts are read as the format means them: the indents and line breaks of a pretty-printed
// file, and line breaks written as character references, never reach a stored name.
TEST(IofImport, TextsAreTrimmedAndWhitespaceCollapsed) {
    PrepEvent ev;
    // Family is wrapped in line breaks and indents, Given holds a CR LF written as character
    // references, and the club name has a tab inside and a CRLF after it.
    const std::string xml =
        "<EntryList><PersonEntry><Person><Name>\n"
        "  <Family>\n      Wood\n  </Family>\n"
        "  <Given>Ann&#13;&#10;Marie</Given></Name></Person>\n"
        "  <Organisation><Name>  OK \t Ilves\r\n</Name></Organisation>\n"
        "  <ControlCard>\n 8123456 \n</ControlCard>\n"
        "  <Class><Name>\n W21 \n</Name></Class>\n"
        "</PersonEntry></EntryList>";
    Import(ev, xml, Opt(EntryFileType::Iof3), "pretty.xml");
    ASSERT_EQ(ev.Runners().size(), 1u);
    const RunnerRow r = ev.Runners()[0];
    EXPECT_EQ(r.lastname, "Wood");
    // The CR LF written as references collapses into a single space between the two given names,
    // just like a run of literal whitespace.
    EXPECT_EQ(r.firstname, "Ann Marie");
    EXPECT_EQ(r.club, "OK Ilves");
    EXPECT_EQ(r.chipnr, "8123456");
    EXPECT_EQ(r.class_, "W21");
}

// Every importer goes through the record rules, which refuse control characters: the import
// stops with the entry, the column and the character, and stores nothing.
TEST(TextImport, ControlCharactersAreRefused) {
    struct Case {
        const char* name;
        EntryFileType type;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"csv_escape", EntryFileType::CsvExcel, "S1;Ann;Kask;F;W21;EST;Club;5001;3\nS2;B\x1B[2Job;Saar;M;M21;EST;Club;5002;1\n",
         "Runner.firstname: a U+001B at character 2 is not allowed"},
        {"zarn_vertical_tab", EntryFileType::Zarn, "12;8123456;Mari;Ta\vmm\n", "Runner.lastname: a U+000B at character 3"},
    };
    // Messages are matched by substring. Each must hold the column and the character's place
    // counted from 1: the escape after "B" is character 2 of the first name, and the vertical tab
    // after "Ta" is character 3 of the last name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepEvent ev;
        const std::string msg = ErrorOf(ev, c.bytes, Opt(c.type));
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
        EXPECT_TRUE(ev.Runners().empty());
    }
}

TEST(IofImport, ExternalEntitiesAreNeverResolved) {
    PrepEvent ev;
    // This file in the event's directory holds text that must not end up in any runner.
    const std::string secret = ev.Write("secret.txt", "TOPSECRET");
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE EntryList [<!ENTITY x SYSTEM \"file://" + secret +
                            "\">]>\n<EntryList><PersonEntry><Person><Name><Given>&x;</Given></Name></Person>"
                            "</PersonEntry></EntryList>";
    // The entity declared in the DOCTYPE is treated as not defined. The reference therefore fails
    // the import instead of pulling in the file's text.
    EXPECT_EQ(ErrorOf(ev, xml, Opt(EntryFileType::Iof3)),
              "The entry file: Given on line 3 refers to the entity &x; which is not defined");
    EXPECT_TRUE(ev.Runners().empty());
}

// A value is stored as the file gives it or the file is refused, naming the element and its
// line: bytes that are not UTF-8, references to characters XML does not allow (which once
// cut a name short at a zero character), and numbers or codes too long for their column.
TEST(IofImport, ValuesThatWouldChangeRefuseTheFile) {
    struct Case {
        const char* name;
        std::string family;  // the text of the second entry's Family
        std::string person;  // more of its Person
        std::string entry;   // more of its PersonEntry
        std::string message;
    };
    const std::string where = "The entry file: Family on line 4 ";
    // The zero reference case holds four disallowed references, and only the first, &#0;, is
    // named. "byte 1" is the first byte of the Family text. A chip may have 10 characters at most,
    // and an Id must fit 32 bits.
    const Case cases[] = {
        {"latin1 bytes", "\xC4\xD6Wood", "", "", where + "holds bytes that are not UTF-8 text (byte 1)"},
        {"zero reference", "&#0;&#x1;&#xFFFF;&#xD800;Wood", "", "",
         where + "holds the reference &#0; to a character XML does not allow"},
        {"control reference", "&#x1;Wood", "", "", where + "holds the reference &#x1; to a character XML does not allow"},
        {"non-character", "Wood&#xFFFF;", "", "", where + "holds the reference &#xFFFF; to a character XML does not allow"},
        {"surrogate", "&#xD800;Wood", "", "", where + "holds the reference &#xD800; to a character XML does not allow"},
        {"raw control", "Wo\x01od", "", "", where + "holds the control character U+0001, which XML does not allow"},
        {"stray ampersand", "Wood & Sons", "", "", where + "holds a \"&\" that starts no reference (write it as &amp;)"},
        {"chip of 23 digits", "Wood", "", "<ControlCard>12345678901234567890123</ControlCard>",
         "Error in ControlCard on line 5: \"12345678901234567890123\" has 23 characters; a chip number has at most 10"},
        {"code past 32 bits", "Wood", "<Id type=\"EST\">99999999999</Id>", "",
         "Error in Id on line 4: the number \"99999999999\" is too large"},
        {"attribute", "Wood", "<Nationality code=\"E&#0;\"/>", "",
         "The entry file: Nationality on line 4 attribute code holds the reference &#0; to a character XML does not "
         "allow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepEvent ev;
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EntryList>\n"
                                "<PersonEntry><Person><Name><Family>Kask</Family></Name></Person></PersonEntry>\n"
                                "<PersonEntry><Person>" + c.person + "<Name><Family>" + c.family +
                                "</Family></Name></Person>\n" + c.entry + "</PersonEntry>\n</EntryList>\n";
        // The whole message is compared, element and line included.
        EXPECT_EQ(ErrorOf(ev, xml, Opt(EntryFileType::Iof3)), c.message);
        EXPECT_TRUE(ev.Runners().empty());
    }
    // References XML defines are expanded, in texts and attributes alike.
    PrepEvent ev;
    // Defined references are expanded: &amp;, &lt;, and numeric references in decimal and hex. The
    // chip written as &#x31; plus nine digits is ten characters once expanded, the most a chip may
    // have, and it is accepted.
    Import(ev,
           "<EntryList><PersonEntry><Person><Name><Family>A&amp;B&#x41;&#246;&lt;</Family></Name>"
           "<Nationality code=\"&#69;ST\"/></Person><ControlCard>&#x31;234567890</ControlCard></PersonEntry></EntryList>",
           Opt(EntryFileType::Iof3), "in.xml");
    ASSERT_EQ(ev.Runners().size(), 1u);
    EXPECT_EQ(ev.Runners()[0].lastname, "A&BAö<");
    EXPECT_EQ(ev.Runners()[0].country, "EST");
    EXPECT_EQ(ev.Runners()[0].chipnr, "1234567890");
}

// This export uses the 2008 layout and declares windows-1257, so the single raw byte inside Given
// must be decoded by that encoding. The QestaEntry between the two persons carries payment, bank
// reference, entry date and contacts.
const char* kQesta2008 = R"(<?xml version="1.0" encoding="windows-1257"?>
<QestaExport ver="2008">
 <Qesta>
  <EntryPerson><PersonName><Given> Early </Given><Family>Bird</Family></PersonName><ClassName>M21</ClassName>
   <CodeEOL>7x</CodeEOL></EntryPerson>
  <QestaEntry><Payment><Total>20</Total><Date>03.04.2024</Date></Payment><BankRef>RF77</BankRef>
   <Date>2024-04-01</Date><Tele phoneNumber="5551234"/><Email>a@b.ee</Email></QestaEntry>
  <EntryPerson><PersonName><Given>T)" "\xF5" R"(nu</Given><Family>Kask</Family></PersonName><ClassName>M21</ClassName>
   <Club> OK Ilves </Club><CountryId value="FIN"/><BirthDate><Date>1980-00-12</Date></BirthDate><Sex>M</Sex>
   <CodeEOL>123</CodeEOL><CodeINT>X9</CodeINT><EntryDays>X0X</EntryDays><ChipCard> 8001 </ChipCard>
   <Price>12,50</Price><PaymentOK>1</PaymentOK><RentChip>1</RentChip><Price_rent>2.5</Price_rent>
   <PersonalCode>38001120000</PersonalCode></EntryPerson>
 </Qesta>
</QestaExport>)";

TEST(QestaImport, Layout2008) {
    PrepEvent ev;
    const auto rep = Import(ev, kQesta2008, Opt(EntryFileType::Qesta), "q.xml");
    EXPECT_EQ(rep.count, 2);
    const auto rs = ev.Runners();
    ASSERT_EQ(rs.size(), 2u);
    const RunnerRow& early = rs[0];
    EXPECT_EQ(early.firstname, "Early");
    // The CodeEOL "7x" is read leniently as 7.
    EXPECT_EQ(early.codenr, 7);
    // The QestaEntry follows the first EntryPerson, so its values go to the second person only,
    // and the first has none of them.
    EXPECT_EQ(early.bankref, "");
    EXPECT_EQ(early.contact_phone, "");
    EXPECT_FALSE(early.entrydate.has_value());
    EXPECT_FALSE(early.feedate.has_value());
    const RunnerRow& r = rs[1];
    EXPECT_EQ(r.firstname, "Tõnu");
    EXPECT_EQ(r.club, "OK Ilves");
    EXPECT_EQ(r.country, "FIN");
    // Month 00 in the birth date is stored as month 1.
    EXPECT_EQ(r.birthday, (Date{1980, 1, 12}));
    EXPECT_EQ(r.codenr, 123);
    EXPECT_EQ(r.codestr, "X9");
    EXPECT_EQ(r.startdays, "X0X");
    EXPECT_EQ(r.chipnr, "8001");
    // Price "12,50", written with a decimal comma, gives 1250. Price_rent "2.5" gives a rent of
    // 250.
    EXPECT_EQ(r.fee, 1250);
    // feedate comes from the Payment Date in day.month.year form, and entrydate comes from the
    // QestaEntry's own Date.
    EXPECT_EQ(r.feedate, (Date{2024, 4, 3}));
    EXPECT_EQ(r.entrydate, (Date{2024, 4, 1}));
    EXPECT_TRUE(r.chip_rent);
    EXPECT_EQ(r.ChipRentFee, 250);
    EXPECT_EQ(r.bankref, "RF77");
    EXPECT_EQ(r.contact_phone, "5551234");
    EXPECT_EQ(r.email, "a@b.ee");
    EXPECT_EQ(r.personalnr, "38001120000");
}

TEST(QestaImport, OlderLayoutAndImpossibleBirthDate) {
    PrepEvent ev;
    // With no ver="2008" the export is read in the older layout, using ClassShortName, ClubId,
    // Code and CCardId in place of the newer element names.
    const std::string older =
        "<Export><Qesta><QestaEntry><PhoneNumber>555</PhoneNumber></QestaEntry>"
        "<EntryPerson><PersonName><Given>A</Given><Family>B</Family></PersonName><ClassShortName>W21</ClassShortName>"
        "<ClubId> Ilves </ClubId><Country>FIN</Country><BirthDate>1990-01-01</BirthDate><Code>42</Code>"
        "<CCardId>77</CCardId></EntryPerson></Qesta></Export>";
    Import(ev, older, Opt(EntryFileType::Qesta), "q.xml");
    const RunnerRow r = ev.Runners().at(0);
    EXPECT_EQ(r.class_, "W21");
    EXPECT_EQ(r.club, "Ilves");
    EXPECT_EQ(r.country, "");  // the older layout has no country
    // A BirthDate holding its text directly, with no inner Date element, gives no birthday.
    EXPECT_FALSE(r.birthday.has_value());
    EXPECT_EQ(r.codenr, 42);
    EXPECT_EQ(r.chipnr, "77");
    // The older layout does not read PhoneNumber in a QestaEntry.
    EXPECT_EQ(r.contact_phone, "");
    EXPECT_EQ(r.entrydate, (Date{2024, 5, 17}));  // today

    PrepEvent ev2;
    // The second EntryPerson has an impossible birth date inside a file marked as the 2008 layout.
    const std::string bad =
        "<Export ver=\"2008\"><Qesta><EntryPerson><PersonName><Given>A</Given></PersonName></EntryPerson>"
        "<EntryPerson><BirthDate>2023-02-30</BirthDate></EntryPerson></Qesta></Export>";
    const std::string msg = ErrorOf(ev2, bad, Opt(EntryFileType::Qesta));
    // The message quotes the refused EntryPerson exactly as the file writes it.
    EXPECT_NE(msg.find("<EntryPerson><BirthDate>2023-02-30</BirthDate></EntryPerson>"), std::string::npos) << msg;
    EXPECT_TRUE(ev2.Runners().empty());
    // A well-formed root with no Qesta element is refused, and the message names that root.
    EXPECT_EQ(ErrorOf(ev2, "<EntryList/>", Opt(EntryFileType::Qesta)), "Not a Qesta entry list: EntryList holds no Qesta element");
}

TEST(UpdateImport, MatchesByCodeThenChip) {
    PrepEvent ev;
    // Before the import, Ann is given code 4711 and country FIN by a direct update. She can then
    // be matched by code, and she shows which fields the import keeps.
    RunnerRow kept = ev.AddRunner("Ann", "W21", 5, "8001");
    RunnerRow byChip = ev.AddRunner("Bob", "M21", 6, "8002");
    RunnerRow before = kept;
    kept.codenr = 4711;
    kept.country = "FIN";
    ev.Data().UpdateRunner(before, kept);
    ImportOptions o = Opt(EntryFileType::Zarn);
    // Field 1 is read as the code number. Update mode matches runners already entered instead of
    // only adding new ones.
    o.numberField = NumberField::CodeNr;
    o.update = true;
    // Ann by code (new club), Bob by chip (same values), Cid new.
    const std::string file = "4711;8001;Ann;Tamm;New Club;W21\n0;8002;Bob;Tamm;;M21\n0;8003;Cid;Mets;;M21\n";
    // A trial copy of the options runs first. It sorts the three lines into added, changed and
    // unchanged but stores nothing, leaving two runners.
    const auto trial = Import(ev, file, [&] { auto t = o; t.test = true; return t; }());
    EXPECT_EQ(trial.added, 1);
    EXPECT_EQ(trial.changed, 1);
    EXPECT_EQ(trial.unchanged, 1);
    EXPECT_EQ(ev.Runners().size(), 2u);
    const auto rep = Import(ev, file, o);
    // The report line for the change gives the name, class, code and chip.
    EXPECT_EQ(rep.lines.at(0), "changed: Ann Tamm, W21, code 4711, chip 8001");
    ASSERT_EQ(ev.Runners().size(), 3u);
    const RunnerRow ann = *ev.Data().ReadRunner(kept.id);
    EXPECT_EQ(ann.club, "New Club");
    EXPECT_EQ(ann.country, "FIN");  // not in the file: kept
    // Ann keeps her bib because field 1 went to the code, not the number.
    EXPECT_EQ(ann.number, 5);
    EXPECT_EQ(ev.Data().ReadRunner(byChip.id)->firstname, "Bob");
    // A second import of the same file changes nothing and adds nothing.
    const auto again = Import(ev, file, o);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.changed, 0);
    EXPECT_EQ(again.unchanged, 3);
}

// A runner named twice takes both entries: one already entered is changed once with the
// later values laid over the earlier, and one the file added takes the later entry too.
TEST(UpdateImport, ARunnerNamedTwiceTakesBothEntries) {
    PrepEvent ev;
    const RunnerRow ann = ev.AddRunner("Ann", "W21", 5, "8001");
    ImportOptions o = Opt(EntryFileType::Zarn);
    o.update = true;
    const std::string file = "0;8001;Ann;Tamm;Club A;W21\n0;8003;Cid;Mets;;M21\n0;8001;Ann;Tamm;;M21\n"
                             "0;8003;Cid;Mets;Club C;M21\n";
    const auto rep = Import(ev, file, o);
    EXPECT_EQ(rep.lines, (std::vector<std::string>{"changed: Ann Tamm, W21, chip 8001", "added: Cid Mets, M21, chip 8003",
                                                   "changed: Ann Tamm, M21, chip 8001",
                                                   "changed: Cid Mets, M21, chip 8003"}));
    const auto rs = ev.Runners();
    ASSERT_EQ(rs.size(), 2u);
    const RunnerRow a = *ev.Data().ReadRunner(ann.id);
    EXPECT_EQ(a.club, "Club A");
    EXPECT_EQ(a.class_, "M21");
    // Race 2's result row follows the runner into the new class.
    EXPECT_EQ(ev.Data().FindResult(ann.id, 2)->class_, "M21");  // the class change moved the results
    EXPECT_EQ(rs[0].id == ann.id ? rs[1].club : rs[0].club, "Club C");
}

// The runners an import adds get the rows a runner entered by hand gets: one result row per
// race with the course of the class in that race (none for a class the import created), in
// file order with ids one after another; a start time and course the file gives go into the
// current race's row only.
TEST(EntryStore, AddedRunnersGetTheRowsOfARunnerEnteredByHand) {
    PrepEvent ev;
    // W21 gets course 11 in race 1 and course 12 in race 2, so each result row shows which course
    // it took from the class.
    const ClassRow w21 = *ev.Data().FindClass("W21");
    for (int race = 1; race <= 2; ++race) {
        const ClassDayRow d = *ev.Data().FindClassDay(w21.id, race);
        ClassDayRow after = d;
        after.course_id = 10 + race;
        ev.Data().UpdateClassDay(d, after);
    }
    // Eve is entered by hand before the import. Her rows are what the imported runners are
    // compared with, and the new ids follow hers.
    const RunnerRow byHand = ev.AddRunner("Eve", "W21", 4);
    // Race 2 becomes the current race, so a start time and course from the file go into race 2's
    // row.
    ev.Data().SetCurrentRace(2);
    // E1 gives no start or course. E2 gives bib 5, course 3 and start 123400. E3 names a class H35
    // the event lacks, with course 0 and start 00:20:34, the same 123400.
    const std::string file = "E1;Ann;Kask;111;F;W21;Club;EST;True\n"
                             "E2;Bea;Saar;222;F;W21;Club;FIN;0;5;3;123400\n"
                             "E3;Cid;Mets;333;M;H35;Club;FIN;0;6;0;00:20:34\n";
    ASSERT_EQ(Import(ev, file, Opt(EntryFileType::Ostrel)).count, 3);
    const auto rs = ev.Runners();
    ASSERT_EQ(rs.size(), 4u);
    // The three new runners take the ids right after Eve, in file order.
    const int first = byHand.id + 1;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ev.Data().ReadRunner(first + i)->codestr, "E" + std::to_string(i + 1));
    // Everything but the keys, the bib and the file's start and course as for the runner by hand.
    auto shape = [&](int runnerId, int race) {
        ResultRow r = *ev.Data().FindResult(runnerId, race);
        r.id = r.runner_id = r.number = 0;
        return ValuesOf(r);
    };
    EXPECT_EQ(ev.Data().ReadResults(first).size(), 2u);
    for (int race = 1; race <= 2; ++race) {
        SCOPED_TRACE(race);
        EXPECT_EQ(shape(first, race), shape(byHand.id, race));
        ResultRow bea = *ev.Data().FindResult(first + 1, race);
        EXPECT_EQ(bea.number, 5);
        EXPECT_EQ(bea.starttime, race == 2 ? 123400 : -1);
        // Bea's race 1 row takes the class's course 11, and her race 2 row takes the file's course
        // 3.
        EXPECT_EQ(bea.coursenr, race == 2 ? 3 : 10 + race);
        const ResultRow cid = *ev.Data().FindResult(first + 2, race);
        EXPECT_EQ(cid.class_, "H35");
        // H35 was created by the import and has no course, so both races hold 0.
        EXPECT_EQ(cid.coursenr, 0);
        EXPECT_EQ(cid.starttime, race == 2 ? 123400 : -1);
    }
}

// A trial run reads the event and writes nothing, so it takes no write lock: it answers while
// another program holds one.
TEST(TextImport, TrialRunWhileAnotherProgramWrites) {
    PrepEvent ev;
    // A second connection to the results database begins an immediate transaction and holds the
    // write lock for the whole trial run.
    Database other = ConnectResultsDatabase(ev.Dir());
    other.Exec("BEGIN IMMEDIATE");
    const auto rep = Import(ev, "S1;Ann;Kask;F;W35;EST;Club;5001;3\n", Opt(EntryFileType::CsvExcel, true));
    EXPECT_EQ(rep.added, 1);
    // The trial still reports the class W35 it would create.
    EXPECT_EQ(CreatedClassesText(rep), "created 1 class: W35");
    other.Exec("ROLLBACK");
    // After the other connection rolls back, neither the runner nor the class exists, so the trial
    // wrote nothing.
    EXPECT_TRUE(ev.Runners().empty());
    EXPECT_FALSE(ev.Data().FindClass("W35"));
}

TEST(DecimalAmount, Forms) {
    // DecimalAmount returns hundredths. "150" gives 15000, and a decimal point or comma is taken
    // alike, so "12.5" gives 1250 and "7,25" gives 725.
    EXPECT_EQ(DecimalAmount("150"), 15000);
    EXPECT_EQ(DecimalAmount("12.5"), 1250);
    EXPECT_EQ(DecimalAmount("7,25"), 725);
    // "1.500" reads as 1.5, or 150 hundredths, while "1.234" is refused. In these cases a third
    // decimal is taken when it is zero and refused otherwise.
    EXPECT_EQ(DecimalAmount("1.500"), 150);
    EXPECT_EQ(DecimalAmount("-3"), -300);
    EXPECT_EQ(DecimalAmount("12a"), std::nullopt);
    EXPECT_EQ(DecimalAmount("1.234"), std::nullopt);
    // An empty string gives no value, not 0.
    EXPECT_EQ(DecimalAmount(""), std::nullopt);
}

}  // namespace
}  // namespace orv
