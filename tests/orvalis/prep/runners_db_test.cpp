// Runners database: find, filter, copy into a competitor, the envelope and the merge of the
// federation's competitor list.
#include <gtest/gtest.h>

#include "orvalis/db/event_database.h"
#include "orvalis/prep/competitor_envelope.h"
#include "orvalis/prep/entry_file.h"
#include "orvalis/prep/runners_db.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

// dir_ is declared before db_, so it is built first and its path exists when the database opens.
// Each test gets a new folder.
class RunnersDbTest : public ::testing::Test {
protected:
    RunnersDbTest() : db_(OpenRunnersDatabase(dir_.Path())) {}
    MergeReport Merge(const std::string& xml) { return MergeCompetitorList(db_, xml); }
    test::TempDir dir_;
    Database db_;
};

// Every competitor carries the same birth date and club. Class, chip and licence elements are
// added only when given.
std::string Competitor(int id, const std::string& given, const std::string& family, const std::string& cls = {},
                       const std::string& chip = {}, const std::string& licence = {}) {
    std::string s = "<Competitor><Person><PersonName><Family>" + family + "</Family><Given>" + given +
                    "</Given></PersonName><PersonId>" + std::to_string(id) +
                    "</PersonId><BirthDate><Date>1985-06-07</Date></BirthDate></Person><ClubId>OK Ilves</ClubId>";
    if (!cls.empty()) s += "<PreSelectedClass><ClassShortName>" + cls + "</ClassShortName></PreSelectedClass>";
    if (!chip.empty()) s += "<CCard><CCardId>" + chip + "</CCardId></CCard>";
    if (!licence.empty()) s += "<Licence><Date>" + licence + "</Date></Licence>";
    return s + "</Competitor>";
}

std::string List(const std::string& body) { return "<CompetitorList>" + body + "</CompetitorList>"; }

// The competitor with an empty given name is expected to be skipped, which leaves 2 of the 3
// added.
TEST_F(RunnersDbTest, MergeAddsAndUpdatesInPlace) {
    const auto first = Merge(List(Competitor(10, "Mari", "Tamm", "N21", "8001", "2024-01-01") +
                                  Competitor(11, "", "Nameless") + Competitor(12, "Jaan", "Kask", "M35")));
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(first.skipped, 1);
    auto mari = FindRunnerDbByCode(db_, "10");
    ASSERT_TRUE(mari);
    EXPECT_EQ(mari->sex, "F");
    EXPECT_EQ(mari->class_, "N21");
    EXPECT_EQ(mari->chipnr, "8001");
    EXPECT_EQ(mari->club, "OK Ilves");
    EXPECT_EQ(mari->birthday, (Date{1985, 6, 7}));
    EXPECT_EQ(mari->licencedate, (Date{2024, 1, 1}));
    // Same PersonId again: "Vali klass" and chip "0" keep the stored values, the licence date is emptied.
    const auto second = Merge(List(Competitor(10, "Mari", "Saar", "Vali klass", "0")));
    // The PersonId "10" matches, so the row is updated instead of added.
    EXPECT_EQ(second.updated, 1);
    EXPECT_EQ(second.added, 0);
    mari = FindRunnerDbByCode(db_, "10");
    EXPECT_EQ(mari->lastname, "Saar");
    EXPECT_EQ(mari->class_, "N21");
    EXPECT_EQ(mari->sex, "F");
    EXPECT_EQ(mari->chipnr, "8001");
    EXPECT_FALSE(mari->licencedate.has_value());
    EXPECT_EQ(FindRunnerDbByCode(db_, "12")->sex, "M");
}

// Every case must throw ImportError and leave no rows. In the first case the second competitor's
// impossible date also drops the valid first one, so the merge keeps nothing from a bad list. The
// cases share one database, so each check also covers the earlier failures.
TEST_F(RunnersDbTest, BadListStoresNothing) {
    struct Case {
        const char* name;
        std::string xml;
    };
    const Case cases[] = {
        {"impossible_date", List(Competitor(1, "A", "B") + Competitor(2, "C", "D", {}, {}, "2023-02-30"))},
        {"truncated", List(Competitor(1, "A", "B")).substr(0, 60)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Merge(c.xml), ImportError);
        EXPECT_TRUE(FilterRunnersDb(db_, {}, {}).empty());
    }
}

// The expectations show that lookups ignore case: "TAM" and "tamme" both find stored
// "tamm"/"Tamme" names.
TEST_F(RunnersDbTest, FindFilterAndCopy) {
    Merge(List(Competitor(5, "Ann", "tamm") + Competitor(3, "Bob", "Tamme") + Competitor(7, "Cid", "O'Club")));
    EXPECT_EQ(FindRunnerDb(db_, "lastname", "TAM")->firstname, "Ann");
    EXPECT_EQ(FindRunnerDb(db_, "lastname", "tamme")->firstname, "Bob");
    EXPECT_FALSE(FindRunnerDb(db_, "lastname", "zz"));
    EXPECT_EQ(FindRunnerDb(db_, "codenr", "7")->firstname, "Cid");
    EXPECT_EQ(SearchRunnersDb(db_, "Tam").size(), 2u);
    // A value with an apostrophe must still match.
    EXPECT_EQ(FilterRunnersDb(db_, "lastname", "o'club").size(), 1u);
    EXPECT_EQ(FilterRunnersDb(db_, "codenr", "12x").size(), 0u);
    EXPECT_EQ(FilterRunnersDb(db_, "codenr", "3").at(0).firstname, "Bob");
    // A field name outside the known columns throws.
    EXPECT_THROW(FilterRunnersDb(db_, "nosuch", "1"), std::exception);

    // An empty archived chip does not overwrite "999", so only "club" is reported as changed.
    RunnerdbRow archived = *FindRunnerDbByCode(db_, "5");
    archived.chipnr = "";
    RunnerRow competitor;
    competitor.chipnr = "999";
    competitor.club = "Old";
    const auto changed = CopyArchivedFields(archived, {"club", "chipnr"}, competitor);
    EXPECT_EQ(changed, (std::vector<std::string>{"club"}));
    EXPECT_EQ(competitor.club, "OK Ilves");
    EXPECT_EQ(competitor.chipnr, "999");
}

// The three pieces, cut at 30 and 70, must join back in order. A plain list and a single base64
// body without Data elements are also accepted unchanged.
TEST(CompetitorEnvelope, ChunksInOrderAndBrokenOnesRefused) {
    const std::string list = List(Competitor(1, "A", "B") + Competitor(2, "C", "D"));
    const std::string a = list.substr(0, 30), b = list.substr(30, 40), c = list.substr(70);
    auto data = [](const std::string& part) { return "<Data>" + EncodeBase64(DeflateZlib(part)) + "</Data>"; };
    EXPECT_EQ(UnpackCompetitorList("<CompressedData>" + data(a) + data(b) + data(c) + "</CompressedData>"), list);
    EXPECT_EQ(UnpackCompetitorList(list), list);
    EXPECT_EQ(UnpackCompetitorList("<CompressedData>" + EncodeBase64(DeflateZlib(list)) + "</CompressedData>"), list);
    std::string corrupt = DeflateZlib(list);
    // XOR with 0x55 flips bits in the middle byte of the compressed stream.
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
    // Refused inputs: a damaged stream, a truncated stream, text that is not base64, and an
    // unclosed envelope.
    const std::string bad[] = {
        "<CompressedData><Data>" + EncodeBase64(corrupt) + "</Data></CompressedData>",
        "<CompressedData><Data>" + EncodeBase64(DeflateZlib(list).substr(0, 20)) + "</Data></CompressedData>",
        "<CompressedData><Data>not base64 !</Data></CompressedData>",
        "<CompressedData><Data>",
    };
    for (const std::string& doc : bad) EXPECT_THROW(UnpackCompetitorList(doc), ImportError) << doc;
}

// A mebibyte of zeros deflates to very little. A limit one byte below its size throws, while the
// exact size passes, so the limit itself is allowed.
TEST(CompetitorEnvelope, ExpansionBeyondTheLimitRefused) {
    const std::string zeros(1 << 20, '\0');
    std::string big = DeflateZlib(zeros);
    EXPECT_THROW(InflateZlib(big, (1 << 20) - 1), ImportError);
    EXPECT_EQ(InflateZlib(big, 1 << 20).size(), zeros.size());
}

TEST(CompetitorEnvelope, Base64Forms) {
    // Lengths 0 to 4 cover each padding form, and the last string adds a NUL and bytes above 0x7F.
    for (const std::string& s : std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)})
        EXPECT_EQ(DecodeBase64(EncodeBase64(s)), s);
    // Line breaks inside the input are skipped. A character after padding and a lone character are
    // refused.
    EXPECT_EQ(DecodeBase64("YW\r\nJj"), "abc");
    EXPECT_THROW(DecodeBase64("YWJj=x"), ImportError);
    EXPECT_THROW(DecodeBase64("Y"), ImportError);
}

}  // namespace
}  // namespace orv
