// Start steps: command line vs start dialog, missing directory, last event stored, the
// races question, results folder with style sheets, seeding of the program directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "common/ini_file.h"
#include "orvalis/shell/program_dir.h"
#include "orvalis/shell/event_start.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

struct Dirs {
    fs::path root;
    // A random name under the system temp directory keeps parallel runs apart; program/common and
    // event exist from the start.
    Dirs() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("orv_start_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(root / "program" / "common");
        fs::create_directories(root / "event");
    }
    ~Dirs() {
        // Removal takes an error code, so a failing cleanup never throws from the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Program() const { return (root / "program").string(); }
    std::string Event() const { return (root / "event").string(); }
};

void Write(const fs::path& p, const std::string& text) {
    // Parent directories are created first, so any nested path can be written.
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EventStart, CommandLineSkipsTheDialogAndIsStoredAsLastEvent) {
    Dirs d;
    Write(fs::path(d.Event()) / "event.ini", "[EventSetup]\nDays=3\nActiveDay=7\n");
    StartInputs in;
    in.programDir = d.Program();
    in.eventDir = d.Event();
    // Any call to the dialog fails the test, since a directory given on the command line must skip
    // it.
    in.askEventDir = [](const std::string&) -> std::optional<std::string> {
        ADD_FAILURE() << "start dialog shown";
        return std::nullopt;
    };
    const StartResult r = PrepareEventStart(in);
    ASSERT_TRUE(r.paths);
    // The event directory comes back with a trailing slash, while the stored last event has none.
    EXPECT_EQ(r.paths->eventDir, d.Event() + "/");
    EXPECT_EQ(r.paths->days, 3);
    EXPECT_EQ(r.paths->activeDay, 3);  // clamped to the races
    EXPECT_EQ(LastEventDir(d.Program()), d.Event());
    // Preparing the start also creates the program's temp directory.
    EXPECT_TRUE(fs::is_directory(fs::path(d.Program()) / "temp"));
}

TEST(EventStart, DialogGetsTheLastEventAndCancelEndsQuietly) {
    Dirs d;
    StoreLastEventDir(d.Program(), "/somewhere/else");
    std::string offered;
    StartInputs in;
    in.programDir = d.Program();
    // Records what the dialog is offered, then cancels.
    in.askEventDir = [&](const std::string& last) -> std::optional<std::string> {
        offered = last;
        return std::nullopt;
    };
    const StartResult r = PrepareEventStart(in);
    EXPECT_EQ(offered, "/somewhere/else");
    EXPECT_FALSE(r.paths);
    // Cancelling gives no paths and no error message, so the caller can end without complaint.
    EXPECT_TRUE(r.error.empty());
}

TEST(EventStart, MissingEventDirectoryEndsWithTheMessage) {
    Dirs d;
    StartInputs in;
    in.programDir = d.Program();
    in.eventDir = (d.root / "nope").string();
    const StartResult r = PrepareEventStart(in);
    EXPECT_FALSE(r.paths);
    // The message carries the path as given.
    EXPECT_EQ(r.error, "Event directory is missing: " + *in.eventDir);
}

TEST(EventStart, NewEventAsksForRacesUntilANumberComes) {
    Dirs d;
    // No event.ini exists, so the race count is asked: 0, a word and an empty answer are refused,
    // and the fourth answer, 2, is taken.
    std::vector<std::string> answers{"0", "two", "", "2"};
    size_t asked = 0;
    StartInputs in;
    in.programDir = d.Program();
    in.eventDir = d.Event();
    // at() throws if more answers are asked for than are listed.
    in.askDays = [&]() -> std::optional<std::string> { return answers.at(asked++); };
    const StartResult r = PrepareEventStart(in);
    ASSERT_TRUE(r.paths);
    EXPECT_EQ(asked, 4u);
    EXPECT_EQ(r.paths->days, 2);
    // The accepted count is written to event.ini under EventSetup, Days.
    EXPECT_EQ(IniFile::Load(d.Event() + "/event.ini").GetInt("EventSetup", "Days"), 2);
    // Asked once only: the next start reads the stored count.
    asked = 0;
    ASSERT_TRUE(PrepareEventStart(in).paths);
    EXPECT_EQ(asked, 0u);
}

TEST(EventStart, DaysAnswers) {
    // Surrounding spaces are allowed; 0, negatives, trailing text and an empty answer give either
    // 0 or no value, both read as 0 here.
    const std::pair<const char*, int> cases[] = {{"1", 1}, {" 3 ", 3}, {"12", 12}, {"0", 0}, {"-1", 0},
                                                 {"abc", 0}, {"2x", 0}, {"", 0}};
    for (const auto& [text, days] : cases) EXPECT_EQ(ParseDaysAnswer(text).value_or(0), days) << text;
}

TEST(EventStart, ResultsFolderGetsTheStyleSheetsOnceOnCreation) {
    Dirs d;
    Write(fs::path(d.Program()) / "common" / "style.css", "body{}");
    Write(fs::path(d.Program()) / "common" / "style_p.css", "p{}");
    // The results folder is the event directory plus 'results/', with both style sheets copied in
    // when it is created.
    const std::string results = PrepareResultsDir(d.Event() + "/", d.Program());
    EXPECT_EQ(results, d.Event() + "/results/");
    EXPECT_EQ(Read(fs::path(results) / "style.css"), "body{}");
    Write(fs::path(results) / "style.css", "mine");
    PrepareResultsDir(d.Event() + "/", d.Program());
    EXPECT_EQ(Read(fs::path(results) / "style.css"), "mine");  // an existing folder is left alone
}

TEST(EventStart, SeedingCopiesOnlyMissingFiles) {
    Dirs d;
    const fs::path share = d.root / "share";
    Write(share / "common" / "countrys.txt", "EST=Estonia\n");
    Write(share / "common" / "clubs.txt", "A=B\n");
    Write(share / "localweb" / "index.html", "<html>");
    Write(fs::path(d.Program()) / "common" / "clubs.txt", "MINE=Own club\n");
    // Three files are shipped, but clubs.txt already exists in the program directory, so 2 are
    // copied and the existing clubs.txt is kept; a second run finds nothing to copy.
    EXPECT_EQ(SeedProgramDir(share.string(), d.Program()), 2);
    EXPECT_EQ(Read(fs::path(d.Program()) / "common" / "clubs.txt"), "MINE=Own club\n");
    EXPECT_EQ(Read(fs::path(d.Program()) / "localweb" / "index.html"), "<html>");
    EXPECT_EQ(SeedProgramDir(share.string(), d.Program()), 0);
}

TEST(EventStart, ShippedDefaultsHoldTheLists) {
    // Needs the ORV_SOURCE_DIR environment variable pointing at the source tree, and fails if it
    // is unset.
    const char* src = std::getenv("ORV_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    for (const char* f : {"countrys.txt", "clubs.txt", "style.css", "style_p.css"})
        EXPECT_TRUE(fs::exists(fs::path(src) / "share" / "common" / f)) << f;
}

}  // namespace
}  // namespace orv
