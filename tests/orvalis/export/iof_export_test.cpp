// IOF XML result export: 3.0 and 2.0.3 (plain and EOL) documents of a small two-race event,
// validated with xmllint against the IOF schema and document type of ../shared/iof, the
// scopes, tied and status-coded totals, names that need escaping, the compressed copy
// decoded back, an unwritable file, an error half way, the exact bytes written.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>

#include "../../support/file_text.h"
#include "../../support/temp_dir.h"
#include "event_fixture.h"
#include "orvalis/db/event_generator.h"
#include "orvalis/export/compressed_copy.h"
#include "orvalis/export/iof_export.h"
#include "orvalis/export/iof_texts.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Resolves the shared IOF directory one level above ORV_SOURCE_DIR, or above the working directory
// when that variable is unset. The schema and DTD lookups below therefore depend on where the
// tests are run from.
fs::path IofDir() {
    const char* src = std::getenv("ORV_SOURCE_DIR");
    return fs::path(src ? src : ".") / ".." / "shared" / "iof";
}

// xmllint's verdict: "" when valid, its messages otherwise; nullopt when it cannot be run.
std::optional<std::string> Xmllint(const std::string& args, const std::string& file) {
    // Probing with command -v first lets a missing tool give nullopt, which the caller turns into
    // a skip. Otherwise its failed exit code would read as an invalid document.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return std::nullopt;
    const std::string out = file + ".lint";
    // Both stdout and stderr go to file.lint beside the document. The arguments and paths are
    // wrapped in single quotes, so they must not contain an apostrophe.
    const int rc = std::system(("xmllint --noout " + args + " '" + file + "' >'" + out + "' 2>&1").c_str());
    // Any nonzero exit returns the collected messages, which the caller compares with the empty
    // string.
    return rc == 0 ? std::string() : test::FileText(out);
}

// The 2.0.3 file without what the EOL extension adds (list attributes, course data, class
// ids beside the short name, the second person id, split status), for the document type.
std::string WithoutEolExtension(const std::string& file) {
    pugi::xml_document doc;
    // EXPECT rather than ASSERT, because this helper returns a value; a load failure is recorded
    // and the stripping goes on.
    EXPECT_TRUE(doc.load_file(file.c_str()));
    pugi::xml_node root = doc.child("ResultList");
    // These three root attributes are the ones the EOL variant adds to ResultList, as the
    // EolExtension test checks for rlType and version.
    for (const char* a : {"rlType", "producer", "version"}) root.remove_attribute(a);
    root.remove_child("CourseData");
    for (pugi::xml_node cr : root.children("ClassResult")) {
        cr.remove_child("ClassId");
        for (pugi::xml_node pr : cr.children("PersonResult")) {
            pugi::xml_node person = pr.child("Person");
            // Only a second PersonId is removed; a person with one id keeps it, as in the non-EOL
            // output.
            if (person.child("PersonId").next_sibling("PersonId"))
                person.remove_child(person.child("PersonId").next_sibling("PersonId"));
            // The .// path reaches SplitTime at any depth, including those nested in RaceResult of
            // an overall list.
            for (pugi::xpath_node st : pr.select_nodes(".//SplitTime")) st.node().remove_attribute("status");
        }
    }
    const std::string out = file + ".plain.xml";
    // Saved in ISO-8859-1 with a two-space indent into a sibling file, so the EOL original stays
    // untouched.
    doc.save_file(out.c_str(), "  ", pugi::format_default, pugi::encoding_latin1);
    return out;
}

// Five runners over two days, four in H21 and one in D21, with names, clubs and countries chosen
// to need escaping or non-Latin characters.
class IofExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        TdmData& t = fx_.Data();
        // The family name holds <, & and a double quote, and the club holds an ampersand, so every
        // export must escape text. The last argument is the start number, which the tests read
        // back as StartNumber 1.
        ann_ = fx_.AddRunner("Ann", "Õunapuu <&> \"Q\"", "H21", "Tartu & Co", 1);
        bob_ = fx_.AddRunner("Жанна", "Šilla", "H21", "Клуб", 2);
        cid_ = fx_.AddRunner("Cid", "Kolm", "H21", "", 3);
        dan_ = fx_.AddRunner("Dan", "Neli", "H21", "D", 4);
        eve_ = fx_.AddRunner("Eve", "Viis", "D21", "E", 5);
        // UpdateRunner takes the old and the new row, so each change reads the row first and edits
        // a copy.
        RunnerRow r = *t.ReadRunner(ann_);
        RunnerRow after = r;
        // These ids come back as Id elements typed EST and IOF in 3.0, and as the one or two
        // PersonId elements in 2.0.3.
        after.codenr = 12345;
        after.codestr = "EST123";
        after.birthday = Date{1990, 1, 1};
        after.sex = "F";
        t.UpdateRunner(r, after);
        r = *t.ReadRunner(bob_);
        after = r;
        after.country = "LVA";  // not in the 2.0.3 country list
        t.UpdateRunner(r, after);
        // Race 1: Ann 10:00 with splits, Bob the same total over two days, Cid a mispunch, Dan DNS.
        fx_.SetResult(ann_, 1, 0, 60000, 0, {{31, 100, 1}, {32, 250, 1}, {99, 300, 4}, {33, 500, 1}});
        // Bob's 50000 total is 500 s against Ann's 600 s, so he wins day 1 and Ann is second. With
        // 400 s against her 300 s on day 2, both total 900 s.
        fx_.SetResult(bob_, 1, 6000, 50000, 0, {{31, 90, 1}, {32, 200, 1}, {33, 450, 1}});
        // Status 4 makes Cid a mispunch on day 1; control 32 has no time (-1) and split status 3,
        // the missing control.
        fx_.SetResult(cid_, 1, 12000, 40000, 4, {{31, 90, 1}, {32, -1, 3}, {33, 300, 1}});
        // Status 7 with total -1 marks a non-starter. Dan still runs day 2, which turns his
        // overall status into DidNotFinish.
        fx_.SetResult(dan_, 1, 18000, -1, 7);
        fx_.SetResult(ann_, 2, 0, 30000, 0, {{51, 100, 1}, {52, 200, 1}});
        fx_.SetResult(bob_, 2, 0, 40000, 0, {{51, 90, 1}, {52, 180, 1}});
        // Day 2 order by time is Cid 200 s, Dan 250 s, Ann 300 s, Bob 400 s, so Cid is first and
        // Ann third on race 2.
        fx_.SetResult(cid_, 2, 0, 20000, 0, {{51, 60, 1}, {52, 120, 1}});
        fx_.SetResult(dan_, 2, 0, 25000, 0);
        fx_.SetResult(eve_, 1, 0, 70000, 0, {{41, 100, 1}, {42, 200, 2}});
        fx_.SetResult(eve_, 2, 0, 45000, 0);
    }
    // Builds the options for one variant. The class list ends with an unknown short name that the
    // writer must skip, and the event name, organizer and homepage carry < and & for header
    // escaping.
    IofExportOptions Options(bool iof3, bool eol, bool overall, int day) {
        IofExportOptions o;
        o.classes = {"H21", "D21", "NOPE"};
        o.currentDay = day;
        o.overall = overall;
        o.iof3 = iof3;
        o.eol = eol;
        o.eventId = "E-1";
        o.eventName = "Spring Cup <2026>";
        o.organizer = "OK & Co";
        o.homepage = "https://example.org/?a=1&b=2";
        o.programVersion = "1.23";
        // A fixed creation time keeps the header identical between runs, which the byte
        // comparisons depend on.
        o.createTime = LocalDateTime{2026, 5, 2, 18, 30, 0, 0};
        return o;
    }
    // Writes into the fixture's directory under the given name and returns the full path.
    std::string Export(const IofExportOptions& o, const std::string& name) {
        const std::string path = (fs::path(fx_.Dir()) / name).string();
        WriteIofResultList(fx_.Data(), o, path);
        return path;
    }
    pugi::xml_document Load(const std::string& path) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(path.c_str())) << path;
        return doc;
    }
    // The PersonResult of a family name in a loaded document.
    static pugi::xml_node Person(const pugi::xml_document& doc, const std::string& family, bool v3) {
        // The family name is spliced into a single-quoted XPath literal, so a name with an
        // apostrophe cannot be found this way. 3.0 nests it under Name, 2.0.3 under PersonName.
        const std::string q = v3 ? "//PersonResult[Person/Name/Family='" + family + "']"
                                 : "//PersonResult[Person/PersonName/Family='" + family + "']";
        return doc.select_node(q.c_str()).node();
    }

    test::ListEventFixture fx_;
    int ann_ = 0, bob_ = 0, cid_ = 0, dan_ = 0, eve_ = 0;
};

// Checks all six combinations of version, EOL and scope against the schema or DTD in the shared
// iof directory. EOL files are stripped of their extension first, because the DTD does not know
// it.
TEST_F(IofExportTest, EveryVariantValidates) {
    struct Case {
        const char* name;
        bool iof3, eol, overall;
        int day;
    } cases[] = {
        {"v3_active", true, false, false, 1},   {"v3_overall", true, false, true, 2},
        {"v2_active", false, false, false, 1},  {"v2_overall", false, false, true, 2},
        {"v2_eol_active", false, true, false, 2}, {"v2_eol_overall", false, true, true, 2},
    };
    for (const Case& c : cases) {
        const std::string path = Export(Options(c.iof3, c.eol, c.overall, c.day), std::string(c.name) + ".xml");
        std::optional<std::string> verdict;
        if (c.iof3)
            verdict = Xmllint("--schema '" + (IofDir() / "v3" / "IOF.xsd").string() + "'", path);
        else
            verdict = Xmllint("--dtdvalid '" + (IofDir() / "v2" / "IOFdata.dtd").string() + "'",
                              c.eol ? WithoutEolExtension(path) : path);
        // GTEST_SKIP ends the whole test at the first case when xmllint is absent, since no case
        // could be checked.
        if (!verdict) GTEST_SKIP() << "xmllint is not installed";
        EXPECT_EQ(*verdict, "") << c.name;
    }
}

// Day 1 only, 2.0.3 without EOL: one ClassResult per known class, no RaceResult blocks and no
// course data.
TEST_F(IofExportTest, ActiveRaceWithoutExtension) {
    const pugi::xml_document doc = Load(Export(Options(false, false, false, 1), "a.xml"));
    EXPECT_STREQ(doc.select_node("/ResultList/Event").node().attribute("eventForm").value(), "IndSingleDay");
    EXPECT_EQ(doc.select_nodes("//ClassResult").size(), 2u);  // the unknown class is skipped
    EXPECT_EQ(doc.select_nodes("//RaceResult").size(), 0u);
    EXPECT_FALSE(doc.select_node("//CourseData"));
    const pugi::xml_node ann = Person(doc, "Õunapuu <&> \"Q\"", false);
    ASSERT_TRUE(ann);
    const pugi::xml_node r = ann.child("Result");
    EXPECT_STREQ(r.child_value("StartNumber"), "1");
    EXPECT_STREQ(r.child_value("CCardId"), "500001");
    // Start 0 shows as clock 10:00:00, and the 600 s total gives finish 10:10:00 and time
    // 00:10:00.
    EXPECT_STREQ(r.child("StartTime").child_value("Clock"), "10:00:00");
    EXPECT_STREQ(r.child("FinishTime").child_value("Clock"), "10:10:00");
    EXPECT_STREQ(r.child_value("Time"), "00:10:00");
    // Second place, because Bob's 500 s beat Ann's 600 s on day 1.
    EXPECT_STREQ(r.child_value("ResultPosition"), "2");
    EXPECT_STREQ(r.child("CompetitorStatus").attribute("value").value(), "OK");
    // Punched controls only, numbered by column; the extra punch (column 3) is left out.
    std::string splits;
    // Joins sequence:code@time for each split, so order, numbering and omissions are checked in
    // one string.
    for (pugi::xml_node st : r.children("SplitTime"))
        splits += std::string(st.attribute("sequence").value()) + ":" + st.child_value("ControlCode") + "@" +
                  st.child_value("Time") + " ";
    // Splits given at 100, 250 and 500 s become 00:01:40, 00:04:10 and 00:08:20. The sequence
    // jumps from 2 to 4 because numbering follows the split column, and column 3 held the extra
    // punch.
    EXPECT_EQ(splits, "1:31@00:01:40 2:32@00:04:10 4:33@00:08:20 ");
    // The mispunch stops at the missing control; the non-starter has no time.
    const pugi::xml_node cid = Person(doc, "Kolm", false).child("Result");
    EXPECT_STREQ(cid.child("CompetitorStatus").attribute("value").value(), "MisPunch");
    // Only control 31 precedes the missing 32, so one SplitTime is written; a mispunch gets no
    // position.
    EXPECT_EQ(cid.select_nodes("SplitTime").size(), 1u);
    EXPECT_FALSE(cid.child("ResultPosition"));
    EXPECT_FALSE(Person(doc, "Neli", false).child("Result").child("Time"));
    // Cid was added with an empty club, so the Club element is there with an empty ShortName.
    EXPECT_STREQ(Person(doc, "Kolm", false).child("Club").child_value("ShortName"), "");  // country only
    // LVA, set in SetUp, is outside the 2.0.3 country list and is written as the value other.
    EXPECT_STREQ(Person(doc, "Šilla", false).child("Club").child("CountryId").attribute("value").value(), "other");
    EXPECT_STREQ(ann.child("Person").child_value("PersonId"), "12345");
    // Without EOL only one PersonId, holding codenr, is written.
    EXPECT_EQ(ann.child("Person").select_nodes("PersonId").size(), 1u);
}

// Overall list on day 2: totals summed over both races, shared places on a tie, and a bad day
// deciding the total's status.
TEST_F(IofExportTest, OverallTotalsTiesAndStatuses) {
    const pugi::xml_document doc = Load(Export(Options(false, false, true, 2), "o.xml"));
    EXPECT_STREQ(doc.select_node("/ResultList/Event").node().attribute("eventForm").value(), "IndMultiDay");
    // Two races make the event IndMultiDay, with one EventRace per day.
    EXPECT_EQ(doc.select_nodes("/ResultList/Event/EventRace").size(), 2u);
    // Ann 600+300 s and Bob 500+400 s tie at 15:00 and share place 1.
    const pugi::xml_node ann = Person(doc, "Õunapuu <&> \"Q\"", false), bob = Person(doc, "Šilla", false);
    EXPECT_STREQ(ann.child("Result").child_value("Time"), "00:15:00");
    EXPECT_STREQ(ann.child("Result").child_value("ResultPosition"), "1");
    EXPECT_STREQ(bob.child("Result").child_value("ResultPosition"), "1");
    // Each overall entry holds one RaceResult per day, keyed by EventRaceId.
    EXPECT_EQ(ann.select_nodes("RaceResult").size(), 2u);
    EXPECT_STREQ(ann.select_node("RaceResult[EventRaceId='2']/Result/ResultPosition").node().child_value(), "3");
    // A mispunch day makes the total "Disqualified" while the day stays "MisPunch"; a
    // status-coded total has no time and no position.
    const pugi::xml_node cid = Person(doc, "Kolm", false);
    EXPECT_STREQ(cid.child("Result").child("CompetitorStatus").attribute("value").value(), "Disqualified");
    EXPECT_FALSE(cid.child("Result").child("Time"));
    EXPECT_FALSE(cid.child("Result").child("ResultPosition"));
    EXPECT_STREQ(cid.select_node("RaceResult[EventRaceId='1']/Result/CompetitorStatus").node().attribute("value").value(),
                 "MisPunch");
    // Cid's 200 s on day 2 keeps its own first place even though his total is disqualified.
    EXPECT_STREQ(cid.select_node("RaceResult[EventRaceId='2']/Result/ResultPosition").node().child_value(), "1");
    // Not started on day 1 but running day 2: the total did not finish.
    EXPECT_STREQ(Person(doc, "Neli", false).child("Result").child("CompetitorStatus").attribute("value").value(),
                 "DidNotFinish");
}

// The EOL extension of 2.0.3: list attributes, course data, the second person id and split
// statuses.
TEST_F(IofExportTest, EolExtension) {
    const pugi::xml_document doc = Load(Export(Options(false, true, false, 1), "e.xml"));
    const pugi::xml_node root = doc.child("ResultList");
    EXPECT_STREQ(root.attribute("rlType").value(), "EOL");
    EXPECT_STREQ(root.attribute("version").value(), "1.23");
    // Two courses, one per class. Long belongs to H21 and has the three controls 31, 32 and 33.
    EXPECT_EQ(root.select_nodes("CourseData/Course").size(), 2u);
    EXPECT_STREQ(root.select_node("CourseData/Course[CourseName='Long']/ClassShortName").node().child_value(), "H21");
    EXPECT_EQ(root.select_nodes("CourseData/Course[CourseName='Long']/CourseVariation/CourseControl").size(), 3u);
    const pugi::xml_node ann = Person(doc, "Õunapuu <&> \"Q\"", false);
    // With EOL, codestr is written as a second PersonId beside codenr.
    EXPECT_EQ(ann.child("Person").select_nodes("PersonId").size(), 2u);
    std::string status;
    for (pugi::xpath_node st : ann.select_nodes("RaceResult/Result/SplitTime"))
        status += std::string(st.node().attribute("status").value()) + " ";
    // The extra punch at control 99 is kept, with status NIL between the OK controls.
    EXPECT_EQ(status, "OK OK NIL OK ");
    std::string mp;
    for (pugi::xpath_node st : Person(doc, "Kolm", false).select_nodes("RaceResult/Result/SplitTime"))
        mp += std::string(st.node().attribute("status").value()) + " ";
    // Cid's missing control 32 is kept with status MP, and the split after it is still written,
    // unlike the non-EOL file.
    EXPECT_EQ(mp, "OK MP OK ");
}

// IOF 3.0 overall list with codenrFromCountry: typed ids, times in seconds, and the overall result
// placed on the last race only.
TEST_F(IofExportTest, Iof3Content) {
    IofExportOptions o = Options(true, false, true, 2);
    o.codenrFromCountry = true;
    const pugi::xml_document doc = Load(Export(o, "v3.xml"));
    const pugi::xml_node root = doc.child("ResultList");
    // No creator is set in the options, so this value comes from the writer itself.
    EXPECT_STREQ(root.attribute("creator").value(), "Orvalis");
    EXPECT_EQ(root.select_nodes("Event/Race").size(), 2u);
    EXPECT_STREQ(root.select_node("Event/Race/Official/Person/Name/Family").node().child_value(), "Setter");
    const pugi::xml_node ann = Person(doc, "Õunapuu <&> \"Q\"", true);
    ASSERT_TRUE(ann);
    // The numeric codenr is typed EST and the string codestr is typed IOF.
    EXPECT_STREQ(ann.select_node("Person/Id[@type='EST']").node().child_value(), "12345");
    EXPECT_STREQ(ann.select_node("Person/Id[@type='IOF']").node().child_value(), "EST123");
    EXPECT_STREQ(ann.child("Person").attribute("sex").value(), "F");
    const pugi::xml_node r1 = ann.select_node("Result[@raceNumber='1']").node();
    EXPECT_STREQ(r1.child_value("StartTime"), "2026-05-01T10:00:00");
    // 3.0 writes whole seconds, so the 60000 total becomes 600.
    EXPECT_STREQ(r1.child_value("Time"), "600");
    // OverallResult sits only under the current day's race, so race 1 has none.
    EXPECT_FALSE(r1.child("OverallResult"));
    EXPECT_STREQ(r1.select_node("SplitTime[@status='Additional']/ControlCode").node().child_value(), "99");
    EXPECT_STREQ(r1.select_node("ControlCard").node().child_value(), "500001");
    const pugi::xml_node r2 = ann.select_node("Result[@raceNumber='2']").node();
    // Race 2 carries the 900 s total and the shared first place.
    EXPECT_STREQ(r2.child("OverallResult").child_value("Time"), "900");
    EXPECT_STREQ(r2.child("OverallResult").child_value("Position"), "1");
    const pugi::xml_node cid = Person(doc, "Kolm", true);
    // 3.0 spells the mispunch MissingPunch and marks control 32 with status Missing instead of
    // cutting the splits.
    EXPECT_STREQ(cid.select_node("Result[@raceNumber='1']/Status").node().child_value(), "MissingPunch");
    EXPECT_STREQ(cid.select_node("Result[@raceNumber='1']/SplitTime[@status='Missing']/ControlCode").node().child_value(),
                 "32");
    EXPECT_STREQ(cid.select_node("Result[@raceNumber='2']/OverallResult/Status").node().child_value(), "Disqualified");
}

// The compressed option writes a second file, named path plus zip.xml, holding the zlib stream as
// base64 lines inside an XML envelope; it also leaves temp.zlb in the directory.
TEST_F(IofExportTest, CompressedCopyDecodesBack) {
    IofExportOptions o = Options(false, false, false, 1);
    o.compressed = true;
    const std::string path = Export(o, "res.xml");
    ASSERT_TRUE(fs::exists(path + "zip.xml"));
    EXPECT_TRUE(fs::exists(fs::path(fx_.Dir()) / "temp.zlb"));
    const std::string envelope = test::FileText(path + "zip.xml");
    // rfind at position 0 is a prefix test; the envelope uses CRLF line ends.
    ASSERT_EQ(envelope.rfind("<?xml version=\"1.0\"?>\r\n<CompressedData method=\"zlib\" encoding=\"BASE64\">\r\n", 0), 0u);
    std::istringstream lines(envelope);
    std::string line, b64;
    // Skips the declaration and the CompressedData opening line.
    std::getline(lines, line);
    std::getline(lines, line);
    // Reads up to the closing tag, drops the CR that getline leaves, and holds each line to 76
    // characters.
    while (std::getline(lines, line) && line.rfind("</CompressedData>", 0) != 0) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_LE(line.size(), 76u);
        b64 += line;
    }
    // Base64 back to bytes, then inflate.
    std::string packed;
    int bits = 0, value = 0;
    // Each base64 character adds six bits, and whenever eight or more are pending the top eight
    // become a byte. Four characters thus give three bytes, and padding ends the loop.
    for (char c : b64) {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        if (c == '=') break;
        value = (value << 6) | static_cast<int>(std::string_view(alphabet).find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            packed += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    const std::string original = test::FileText(path);
    // The buffer is 16 bytes larger than the expected text. uncompress writes the real length into
    // size, which then trims the buffer.
    std::string unpacked(original.size() + 16, '\0');
    uLongf size = static_cast<uLongf>(unpacked.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())),
              Z_OK);
    unpacked.resize(size);
    EXPECT_EQ(unpacked, original);
}

// The writer's exact bytes, as kept in tests/orvalis/export/expected: layout, escaping of
// text and attribute values (quotes, "<", "&", a tab), the non-Latin names in UTF-8 for 3.0
// and as character references in ISO-8859-1 for 2.0.3.
TEST_F(IofExportTest, WritesTheExpectedBytes) {
    // Cid's country gets a quote and an ampersand, so attribute escaping is exercised, and codenr
    // 7 gives him an id.
    TdmData& t = fx_.Data();
    RunnerRow before = *t.ReadRunner(cid_);
    RunnerRow after = before;
    after.country = "L\"&";  // quote and ampersand in a three-letter column; the tab comes in the id manager
    after.codenr = 7;
    t.UpdateRunner(before, after);
    struct Case {
        const char* file;
        bool iof3, eol, overall;
        int day;
    } cases[] = {
        {"iof3_overall.xml", true, false, true, 2},
        {"iof2_eol_overall.xml", false, true, true, 2},
        {"iof2_active.xml", false, false, false, 1},
    };
    const char* src = std::getenv("ORV_SOURCE_DIR");
    // The expected files live in the source tree, so this test needs ORV_SOURCE_DIR or a run from
    // the source root.
    const fs::path expected = fs::path(src ? src : ".") / "tests" / "orvalis" / "export" / "expected";
    for (const Case& c : cases) {
        IofExportOptions o = Options(c.iof3, c.eol, c.overall, c.day);
        o.codenrFromCountry = true;
        // The id manager adds <, > and a tab to the quote and the ampersand.
        o.idManagerInt = "I\"O&F<\t>";
        const std::string path = Export(o, c.file);
        // Whole-file comparison: any change of layout, escaping or encoding must be repeated in
        // the expected files.
        EXPECT_EQ(test::FileText(path), test::FileText((expected / c.file).string())) << c.file;
    }
}

// A missing directory must raise IofExportError whose message begins with Cannot write and the
// path.
TEST_F(IofExportTest, UnwritableFileIsAnError) {
    const std::string path = (fs::path(fx_.Dir()) / "no" / "such" / "dir" / "x.xml").string();
    try {
        WriteIofResultList(fx_.Data(), Options(true, false, false, 1), path);
        FAIL() << "no error";
    } catch (const IofExportError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + path, 0), 0u) << e.what();
    }
}

// The mended fault: an error half way keeps what was written, closed so that it reads as XML,
// and says that the file is incomplete, whether the list or the disk fails.
TEST_F(IofExportTest, AnErrorHalfWayLeavesAClosedIncompleteFile) {
    // onClass throws when D21 is reached. H21 comes first in the class list, so it is already
    // complete in the file.
    IofExportOptions o = Options(true, false, true, 2);
    o.onClass = [](const std::string& klass) {
        if (klass == "D21") throw std::runtime_error("stopped at D21");
    };
    const std::string path = (fs::path(fx_.Dir()) / "half.xml").string();
    try {
        WriteIofResultList(fx_.Data(), o, path);
        FAIL() << "no error";
    } catch (const IofExportError& e) {
        // The callback's text follows the prefix that marks the file as incomplete.
        EXPECT_STREQ(e.what(), "The file is incomplete: stopped at D21");
    }
    // The partial file still parses, holding the one class written before the stop, Cid included.
    const pugi::xml_document doc = Load(path);
    EXPECT_EQ(doc.select_nodes("/ResultList/ClassResult").size(), 1u);
    EXPECT_TRUE(Person(doc, "Kolm", true));

    // /dev/full opens but fails writes with ENOSPC; where it does not exist, the rest of the test
    // is skipped.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    try {
        WriteIofResultList(fx_.Data(), Options(false, true, true, 2), "/dev/full");
        FAIL() << "a full disk went unnoticed";
    } catch (const IofExportError& e) {
        // The disk failure is reported as Cannot write with the strerror text, inside the
        // incomplete prefix.
        EXPECT_EQ(std::string(e.what()), "The file is incomplete: Cannot write /dev/full: " + std::string(std::strerror(ENOSPC)));
    }
}

// A row uses more split columns than the courses have controls (extra punches): every one is
// written, past the columns read in the first pass.
TEST_F(IofExportTest, EveryExtraPunchIsWritten) {
    // Dan's day 2 gets 15 extra punches (status 4, codes 61 to 75) between the course controls 51
    // and 52, more columns than any course has.
    fx_.SetResult(dan_, 2, 0, 25000, 0,
                  {{51, 10, 1}, {61, 20, 4}, {62, 30, 4}, {63, 40, 4}, {64, 50, 4}, {65, 60, 4}, {66, 70, 4},
                   {67, 80, 4}, {68, 90, 4}, {69, 100, 4}, {70, 110, 4}, {71, 120, 4}, {72, 130, 4}, {73, 140, 4},
                   {74, 150, 4}, {75, 160, 4}, {52, 170, 1}});
    const pugi::xml_document doc = Load(Export(Options(true, false, true, 2), "punches.xml"));
    std::string codes;
    for (pugi::xpath_node st : Person(doc, "Neli", true).select_nodes("Result[@raceNumber='2']/SplitTime"))
        codes += std::string(st.node().child_value("ControlCode")) + " ";
    // All 17 splits come out in punch order, none cut off at the course's control count.
    EXPECT_EQ(codes, "51 61 62 63 64 65 66 67 68 69 70 71 72 73 74 75 52 ");
}

// The classes are written by two threads (one into the file, the next into memory): the list
// of many classes must be exactly the lists of each class alone, put one after the other.
TEST(IofExportClasses, ManyClassesReadAsIfWrittenOneByOne) {
    // 400 generated runners in 13 classes, with a fixed seed and clock, give the same event on
    // every run.
    test::TempDir dir;
    const FixedClock clock(LocalDateTime{2026, 5, 2, 18, 30, 0, 0});
    TdmData tdm = TdmData::Open(dir.Path(), "", 2, clock);
    GenerateOptions g;
    g.runners = 400;
    g.classes = 13;
    g.seed = 11;
    g.results = true;
    GenerateEvent(tdm, g);
    std::vector<std::string> classes;
    for (const ClassRow& c : tdm.ReadClasses()) classes.push_back(c.shortname);
    // At least ten classes are required, so that many classes pass through the writer in one list.
    ASSERT_GE(classes.size(), 10u);
    for (const bool iof3 : {true, false}) {
        IofExportOptions o;
        o.currentDay = 2;
        o.overall = true;
        o.iof3 = iof3;
        // createTime is fixed, so the full list and each single-class list share the same header.
        o.createTime = LocalDateTime{2026, 5, 2, 18, 30, 0, 0};
        o.classes = classes;
        WriteIofResultList(tdm, o, dir.File("all.xml"));
        const std::string all = test::FileText(dir.File("all.xml"));
        // Relies on the two-space indent and LF line ends. The header is the text before the first
        // ClassResult, and each single-class file adds the span from its first opening tag to its
        // last closing tag.
        const std::string open = "\n  <ClassResult>", close = "\n  </ClassResult>";
        std::string expected = all.substr(0, all.find(open));
        for (const std::string& klass : classes) {
            o.classes = {klass};
            WriteIofResultList(tdm, o, dir.File("one.xml"));
            const std::string one = test::FileText(dir.File("one.xml"));
            const size_t first = one.find(open), last = one.rfind(close);
            ASSERT_NE(first, std::string::npos) << klass;
            expected += one.substr(first, last + close.size() - first);
        }
        // The closing root tag and its newline end the expected text.
        expected += "\n</ResultList>\n";
        EXPECT_EQ(all, expected) << (iof3 ? "3.0" : "2.0.3");
    }
}

TEST(IofTexts, TimesAndStatusWords) {
    struct Case {
        int value, frac;
        const char* text;
    } times[] = {
        {0, 0, "00:00:00"},        {123456, 0, "00:20:34"},  {123456, 1, "00:20:34.5"}, {123456, 2, "00:20:34.56"},
        {36000000, 0, "100:00:00"}, {-1, 0, "-"},            {300012300, 0, "00:02:03"},  {700000000, 0, "-"},
    };
    // 123456 hundredths is 1234.56 s, or 00:20:34, and frac 1 keeps only .5. 36000000 is 100 hours
    // with no day rollover. 300012300 less 300000000 leaves 12300, or 00:02:03, while 700000000
    // and -1 give -.
    for (const Case& c : times) EXPECT_EQ(IofTimeText(c.value, c.frac), c.text) << c.value;
    // 14:00 plus 11:00 is 25:00, written as 01:00:00.
    EXPECT_EQ(IofClockText(5040000, 3960000, 0), "01:00:00");  // 14:00 + 11:00 wraps past midnight
    // 23:00 plus 2:00 passes midnight, so the date moves to the next day, here across the year
    // end.
    EXPECT_EQ(IofDateTime(Date{2026, 12, 31}, 8280000, 720000), "2027-01-01T01:00:00");
    // The value is divided by 100 and trailing zeros are dropped: 246550 gives 2465.5 and 246500
    // gives 2465.
    EXPECT_EQ(IofSeconds(246547), "2465.47");
    EXPECT_EQ(IofSeconds(246550), "2465.5");
    EXPECT_EQ(IofSeconds(246500), "2465");
    // The status sits in the hundred-millions place; 900000000 reads Inactive, like 100000000.
    const int words[] = {0, 100000000, 200000000, 300000000, 400000000, 500000000, 600000000, 700000000, 900000000};
    std::string v2, v3;
    for (int w : words) {
        v2 += IofStatusWord(w, IofVersion::V2) + " ";
        v3 += IofStatusWord(w, IofVersion::V3) + " ";
    }
    EXPECT_EQ(v2, "OK Inactive NotCompeting DidNotFinish MisPunch OverTime Disqualified DidNotStart Inactive ");
    // Only the mispunch word differs between the versions.
    EXPECT_EQ(v3, "OK Inactive NotCompeting DidNotFinish MissingPunch OverTime Disqualified DidNotStart Inactive ");
    // Three bytes make four characters, two bytes are padded with =, and each line ends in CRLF.
    EXPECT_EQ(Base64Lines("Man"), "TWFu\r\n");
    EXPECT_EQ(Base64Lines("Ma"), "TWE=\r\n");
    // 60 bytes make 80 characters, so the first break comes after 76.
    EXPECT_EQ(Base64Lines(std::string(60, 'a')).find("\r\n"), 76u);
}

}  // namespace
}  // namespace orv
