// Opening an event database that cannot be written says so with the path, instead of calling
// the file damaged.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "orvalis/db/db_error.h"
#include "orvalis/db/event_database.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Opening as an ordinary user: root may write anywhere, so a root test drops to "nobody" in a
// child process. Returns 0 when the open failed as read-only naming the path, 1 for another
// error, 2 when it opened.
int OpenAsUser(const std::string& eventDir) {
    auto attempt = [&]() {
        try {
            OpenResultsDatabase(eventDir, 1);
            return 2;
        } catch (const DbError& e) {
            const std::string text = e.what();
            const bool named = text.find(eventDir) != std::string::npos;
            return named && text.find("read-only or cannot be opened") != std::string::npos ? 0 : 1;
        }
    };
    if (geteuid() != 0) return attempt();
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        _exit(attempt());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

TEST(OpenErrors, AReadOnlyEventIsNotCalledCorrupt) {
    test::TempDir dir;
    const std::string made = dir.File("made"), empty = dir.File("empty");
    fs::create_directories(made);
    fs::create_directories(empty);
    OpenResultsDatabase(made, 1);  // a good event
    for (const std::string& ev : {made, empty}) {
        fs::permissions(ev, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        if (fs::exists(ev + "/results.abs"))
            fs::permissions(ev + "/results.abs", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(OpenAsUser(ev), 0) << ev;
        fs::permissions(ev, fs::perms::owner_all);
    }
}

TEST(OpenErrors, APathThatCannotBeOpenedNamesIt) {
    test::TempDir dir;
    fs::create_directories(dir.File("ev/results.abs"));  // a folder where the file should be
    try {
        OpenResultsDatabase(dir.File("ev"), 1);
        FAIL() << "opened";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("read-only or cannot be opened"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(dir.File("ev/results.abs")), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("corrupted"), std::string::npos) << e.what();
    }
    // A damaged file is still reported as damaged.
    fs::create_directories(dir.File("bad"));
    std::ofstream(dir.File("bad/results.abs")) << std::string(300, 'x');
    try {
        OpenResultsDatabase(dir.File("bad"), 1);
        FAIL() << "opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Kind(), DbErrorKind::Corrupt);
    }
}

}  // namespace
}  // namespace orv
