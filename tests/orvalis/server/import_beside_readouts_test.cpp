// An entry import beside a running data server, both as real processes: the import reads,
// checks and stages its file before it takes the event's write lock and holds it for two
// statements and the commit, so readouts sent all through the import are answered within a
// second, none refused as busy, and the import still stores everything. (Writing every entry
// under the lock kept a readout waiting 1.1 to 4.3 s with this file.)
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "event_fixture.h"
#include "line_client.h"

namespace orv {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A child process whose standard output the test reads; killed when still running at the end.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        out_ = fdopen(out[0], "r");
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) fclose(out_);
    }
    std::string ReadLine() {
        char buf[512] = {};
        return out_ && fgets(buf, sizeof buf, out_) ? buf : "";
    }
    // True once the process has ended (its exit status in status).
    bool Exited(int& status) {
        if (!exited_ && waitpid(pid_, &exitStatus_, WNOHANG) == pid_) exited_ = true;
        status = exitStatus_;
        return exited_;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool exited_ = false;
    int exitStatus_ = -1;
};

TEST(ImportBesideReadouts, ReadoutsAreAnsweredWhileALargeImportRuns) {
    const char* binDir = std::getenv("ORV_BIN_DIR");
    const std::string cli = std::string(binDir ? binDir : "") + "/orvalis-cli";
    if (!binDir || !std::filesystem::exists(cli)) GTEST_SKIP() << "orvalis-cli not built";
    test::ServerEventFixture fx;
    constexpr int kEntries = 20000;
    const std::string file = fx.Dir() + "/entries.csv";
    {
        std::ofstream out(file);
        for (int i = 0; i < kEntries; ++i)
            out << "E" << i << ";Mari" << i << ";Tamm;F;" << (i % 2 ? "H21" : "D21") << ";EST;OK Ilves;" << 500000 + i
                << ";1\n";
    }
    const int runnersBefore = static_cast<int>(fx.QueryInt("SELECT COUNT(*) FROM Runner"));

    Child server({cli, "serve", fx.Dir(), "--port", "0", "--address", "127.0.0.1", "--log", fx.Dir() + "/server.log"});
    const std::string ready = server.ReadLine();
    ASSERT_EQ(ready.rfind("listening on 127.0.0.1:", 0), 0u) << ready;
    test::LineClient station(std::atoi(ready.c_str() + ready.find(':') + 1));
    ASSERT_EQ(station.ReadLine(), "O*V Welcome to ResultService");
    const std::string readout = "s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300";
    ASSERT_EQ(station.Ask(readout).substr(0, 2), "S ");

    // Readouts one after another for as long as the import runs; the longest wait for an
    // answer is what a station would have seen.
    const auto start = Clock::now();
    Child import({cli, "import", fx.Dir(), file, "--type", "csv"});
    int status = -1;
    int answered = 0;
    Clock::duration longest{};
    while (!import.Exited(status)) {
        const auto sent = Clock::now();
        station.Send(readout);
        const std::string reply = station.ReadLine(120000);
        ASSERT_EQ(reply.substr(0, 2), "S ") << reply;
        longest = std::max(longest, Clock::now() - sent);
        ++answered;
    }
    const auto took = Clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "import exit status " << status;
    EXPECT_EQ(fx.QueryInt("SELECT COUNT(*) FROM Runner"), runnersBefore + kEntries);
    EXPECT_GT(answered, 0);
    EXPECT_LT(Seconds(longest), 1.0) << "a readout waited that long behind the import";
    std::printf("%d readouts answered during an import of %d entries in %.2f s; the longest waited %.2f s\n", answered,
                kEntries, Seconds(took), Seconds(longest));
}

}  // namespace
}  // namespace orv
