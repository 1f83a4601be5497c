// The checks that need no running race: a speaker board of a class bigger than a board holds (its first runners
// by start number, placed among themselves), the live outputs' lags at a finish line's rate, the summary's
// outputs that could not be checked, and where the IOF schema is found.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "orvalis/rehearsal/iof_schema.h"
#include "orvalis/rehearsal/race_checks.h"

namespace fs = std::filesystem;

namespace orv::rehearsal {
namespace {

// A class of 500 runners; a higher start number runs faster, so places among the first 204 differ from places
// in the whole class.
Expectation BigClass() {
    Expectation x;
    for (int n = 1; n <= 500; ++n) {
        Expected e;
        e.number = n;
        e.className = "H21";
        char name[32];
        std::snprintf(name, sizeof name, "Runner %03d", n);
        e.name = name;
        e.status = kOk;
        e.time = (2000 + 500 - n) * 100;
        x.runners[n] = e;
    }
    for (auto& [n, e] : x.runners) e.place = 500 - n + 1;
    return x;
}

// A board's results section for these runners at these places, as vocamo-cli prints it.
std::string Board(const Expectation& x, const std::vector<std::pair<int, int>>& numberAndPlace) {
    std::string out = "H21\nMetsas: 0\n\nTulemused\n";
    for (const auto& [n, place] : numberAndPlace) {
        const Expected& e = x.runners.at(n);
        char line[160];
        std::snprintf(line, sizeof line, "%1s%2d. %-25.25s %-15.15s%s %10s %7s", " ", place, e.name.c_str(), "Club", "",
                      SecondsText(e.time).c_str(), "+1:00");
        out += std::string(line) + "\n";
    }
    return out;
}

TEST(RehearsalRaceChecks, ABoardOfABigClassHoldsItsFirstRunnersByStartNumberPlacedAmongThemselves) {
    const Expectation x = BigClass();
    ClassLists listed;
    for (int n = 1; n <= 500; ++n) listed["H21"].push_back(n);
    std::vector<std::pair<int, int>> held;  // 1..204, number 204 fastest among them
    for (int n = 204; n >= 1; --n) held.emplace_back(n, 205 - n);
    std::vector<std::pair<int, int>> oneMore = held, oneLess = held, wholeClassPlaces;
    oneMore.insert(oneMore.begin(), {205, 1});
    oneLess.pop_back();
    for (int n = 204; n >= 1; --n) wholeClassPlaces.emplace_back(n, 501 - n);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> board;
        bool matched;
    } cases[] = {{"the first 204", held, true},
                 {"one runner beyond them", oneMore, false},
                 {"one of them left out", oneLess, false},
                 {"places counted over the whole class", wholeClassPlaces, false}};
    const RacePlan plan;
    const RunOptions options;
    for (const Case& c : cases) {
        RaceRun run;
        run.boards["H21"] = Board(x, c.board);
        const CheckContext ctx{.plan = plan, .expected = x, .atReadout = x, .run = run, .options = options,
                               .iofSchema = "", .listed = &listed};
        const OutputCheck k = CheckBoards(ctx);
        EXPECT_EQ(k.matched, c.matched) << c.what << (k.differences.empty() ? "" : ": " + k.differences.front());
        EXPECT_NE(k.note.find("first 204 runners by start number of: H21 500"), std::string::npos) << k.note;
        EXPECT_EQ(BoardRunners(ctx).size(), 204u);
    }
}

TEST(RehearsalRaceChecks, ClassListsFollowTheMovesAtTheCheckInDesk) {
    std::vector<Starter> starters(3);
    starters[0].number = 3;
    starters[0].className = "H21";
    starters[1].number = 1;
    starters[1].className = "H21";
    starters[2].number = 2;
    starters[2].className = "D21";
    const ClassLists lists = ListedByClass(starters, {{1, 0, "H21", "D21"}});
    EXPECT_EQ(lists.at("H21"), std::vector<int>{3});
    EXPECT_EQ(lists.at("D21"), (std::vector<int>{1, 2}));
}

TEST(RehearsalRaceChecks, EveryLiveOutputWithinTheLimitOfItsReadout) {
    RacePlan plan;
    for (int i = 0; i < 5; ++i) {
        CardRead c;
        c.chip = 1000 + i;
        c.runnerNumber = i + 1;
        plan.reads.push_back(c);
    }
    std::vector<ReadoutLags> lags = {
        {0, 150, 300, 400, true},    // all in time
        {1, 1200, 1300, 900, true},  // answered late, so the stream too
        {2, 100, -1, 500, true},     // never on the stream
        {3, 100, 200, -1, false},    // not on a board: the board is not asked
        {4, 100, 200, 1001, true},   // late on the board
    };
    const OutputCheck k = CheckLiveLags(plan, lags, 1.0);
    EXPECT_FALSE(k.matched);
    EXPECT_EQ(k.differenceCount, 4u);
    ASSERT_EQ(k.differences.size(), 4u);
    EXPECT_EQ(k.differences[0], "card 1001 (nr 2): answered after 1200 ms");
    EXPECT_EQ(k.differences[2], "card 1002 (nr 3): on the live stream never");
    EXPECT_EQ(k.differences[3], "card 1004 (nr 5): on the speaker board after 1001 ms");
    EXPECT_EQ(k.name, "live outputs within 1 s");
    lags.resize(1);
    EXPECT_TRUE(CheckLiveLags(plan, lags, 1.0).matched);
}

TEST(RehearsalRaceChecks, AnOutputNotCheckedIsSaidSoAndNeverCountsAsMatched) {
    OutputCheck fine, schema;
    fine.name = "day list";
    schema.name = "IOF XML schema";
    schema.NotChecked("no IOF.xsd found");
    const std::string text = SummaryText(Figures{}, RaceRun{}, {fine, schema}, 3);
    EXPECT_NE(text.find("  matched     day list\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  not checked IOF XML schema (no IOF.xsd found)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("every output checked matched; not checked: IOF XML schema\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("every output matched"), std::string::npos) << text;
    EXPECT_TRUE(AllMatched({fine, schema}));
}

TEST(RehearsalRaceChecks, TheIofSchemaIsFoundBesideTheProgramsOrInASharedFolderAbove) {
    std::random_device rd;
    const fs::path root = fs::temp_directory_path() / ("orvalis_schema_" + std::to_string(rd()));
    const fs::path bin = root / "checkout" / "build" / "bin", work = root / "elsewhere";
    fs::create_directories(bin);
    fs::create_directories(work);
    auto write = [](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    };
    const std::string schema =
        "<?xml version=\"1.0\"?>\n<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
        "  targetNamespace=\"http://www.orienteering.org/datastandard/3.0\">\n</xsd:schema>\n";
    EXPECT_EQ(FindIofSchema(bin.string(), work.string()), "");
    // Another file of that name is not taken for it.
    write(root / "checkout" / "shared" / "iof" / "v3" / "IOF.xsd", "<xsd:schema/>\n");
    EXPECT_EQ(FindIofSchema(bin.string(), work.string()), "");
    // The folder beside a checkout, as the tests read it.
    write(root / "shared" / "iof" / "v3" / "IOF.xsd", schema);
    EXPECT_EQ(FindIofSchema(bin.string(), work.string()), (root / "shared" / "iof" / "v3" / "IOF.xsd").string());
    // Found from the working folder when the programs are elsewhere.
    const fs::path programs = root.string() + "_programs";
    fs::create_directories(programs);
    EXPECT_EQ(FindIofSchema(programs.string(), (root / "checkout").string()),
              (root / "shared" / "iof" / "v3" / "IOF.xsd").string());
    EXPECT_EQ(FindIofSchema(programs.string(), work.string()), (root / "shared" / "iof" / "v3" / "IOF.xsd").string());
    // The programs' shared data comes first.
    write(bin / "share" / "iof" / "IOF.xsd", schema);
    EXPECT_EQ(FindIofSchema(bin.string(), work.string()), (bin / "share" / "iof" / "IOF.xsd").string());
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::remove_all(programs, ec);
}

}  // namespace
}  // namespace orv::rehearsal
