// The protocol fuzz: the data server's line handling (framing on a socket, line editing, the
// dispatcher on a real event database) and the web service's request handlers (runner search
// and update, static paths, stream notifications) fed random and mutated input, built with the
// sanitizers. Bounded by count. Nothing may crash or hang, no reply may carry a line break or
// NUL, and afterwards valid requests are still answered and the database is intact.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "event_fixture.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/server/dispatcher.h"
#include "orvalis/server/qt/line_socket.h"
#include "orvalis/web/live_results.h"
#include "orvalis/web/runner_commands.h"
#include "orvalis/web/runner_search_index.h"
#include "orvalis/web/static_files.h"

namespace orv {
namespace {

// Aborts the test program when one step takes far longer than any should: a hang is a failure
// with a message, not a stuck test run.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }
    void Step(std::string what) {
        std::lock_guard lock(mutex_);
        what_ = std::move(what);
        since_ = std::chrono::steady_clock::now();
    }

private:
    void Watch() {
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::lock_guard lock(mutex_);
            if (std::chrono::steady_clock::now() - since_ > limit_) {
                std::fprintf(stderr, "hang: no progress for %lld s after input %s\n",
                             static_cast<long long>(limit_.count()), what_.c_str());
                std::abort();
            }
        }
    }
    std::chrono::seconds limit_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::string what_;
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
    std::thread thread_;
};

// Mutations of valid inputs: byte flips, inserted separators and control bytes, cuts,
// repeated fields, huge numbers, and now and then plain noise.
class Mutator {
public:
    explicit Mutator(unsigned seed) : random_(seed) {}

    std::string Mutate(const std::vector<std::string>& corpus) {
        std::string s = corpus[Pick(corpus.size())];
        const int steps = 1 + static_cast<int>(Pick(4));
        for (int i = 0; i < steps; ++i) Step(s);
        return s;
    }
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

private:
    void Step(std::string& s) {
        static const std::string kPieces[] = {";", ";;;;", "\r", "\n", "\r\n", std::string(1, '\0'), "\b",
                                              "\xFF", "\xC3", "\xE2\x82", "-1", "99999999999999999999",
                                              "-2147483649", "2147483647", " ", "%", "%00", "%0D%0A", "&", "=",
                                              "../", "\"", "forSM", "ADD", "0", "\x1B[2J"};
        const size_t at = s.empty() ? 0 : Pick(s.size() + 1);
        switch (Pick(8)) {
            case 0:
                if (!s.empty()) s[Pick(s.size())] ^= static_cast<char>(1u << Pick(8));
                break;
            case 1: s.insert(at, kPieces[Pick(std::size(kPieces))]); break;
            case 2: s.resize(at); break;
            case 3: s.insert(at, std::string(Pick(400), ';')); break;
            case 4: s += ";" + std::to_string(static_cast<int64_t>(random_()) * 1000003); break;
            case 5: s.insert(at, std::string(Pick(3000), static_cast<char>('0' + Pick(10)))); break;
            case 6: {
                std::string noise(Pick(64), '\0');
                for (char& c : noise) c = static_cast<char>(Pick(256));
                s.insert(at, noise);
                break;
            }
            default:
                if (!s.empty()) s.erase(Pick(s.size()), 1 + Pick(8));
                break;
        }
    }
    std::mt19937 random_;
};

bool HasLineBreakOrNul(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

unsigned Seed() {
    const char* fixed = std::getenv("ORV_FUZZ_SEED");
    return fixed && *fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
}

const std::vector<std::string> kRequests = {
    "a 0", "i 0", "i 2", "k 0", "c 1;H21", "c 2;D21;forSM", "d 1;1", "d 3;1", "p 1;1", "p 3;2", "r 0", "r 2", "w 0;1001",
    "w 2;1001;forSM", "g 0;1;5555;x", "t 1;3650000", "f 1;0", "b 1;100;ADD", "b 6;3000;x", "n Station 1",
    "push", "si", "s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300", "s 1006;-1;36060;3700000;8;2;31;36200;40;36300",
    "s 1003;36000;0;3640000;6;0", "QUIT"};

TEST(ProtocolFuzz, DataServerLineHandling) {
    const unsigned seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (ORV_FUZZ_SEED repeats it)");
    test::ServerEventFixture fx;
    // Texts an older database may hold: every reply must stay one line all the same.
    fx.Exec("UPDATE Runner SET lastname='C'||char(13)||char(10)||'D;E', club='A'||char(0)||'B' WHERE number IN (1, 3)");
    fx.Exec("UPDATE Class SET shortname='M'||char(10)||'35' WHERE shortname='M35'");
    FixedClock clock(LocalDateTime{2026, 6, 1, 10, 30, 0, 0});
    ServerSettings settings;
    settings.debug = true;  // the reply log path too
    ServerStore store(fx.Dir(), clock, 2000);
    store.Db().Exec("PRAGMA synchronous=OFF");  // the fuzz is about handling, not the disk
    std::vector<std::string> log;
    auto dispatcher = std::make_unique<Dispatcher>(store, settings, store.RaceContextOf(1), clock,
                                                   [&](const std::string& l) { log.push_back(l); });
    Mutator m(seed);
    Watchdog watchdog(std::chrono::seconds(30));

    // Lines framed by the server's socket: bytes go in on one end of a socket pair in random
    // pieces, and every line taken out is edited and handled as a connection would.
    auto newPair = [](int fds[2]) { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); };
    int fds[2];
    newPair(fds);
    auto line = std::make_unique<LineSocket>(fds[1], 4096, 1 << 20);
    int handled = 0, reconnects = 0;
    constexpr int kInputs = 6000;
    for (int i = 0; i < kInputs; ++i) {
        std::string bytes = m.Mutate(kRequests);
        if (m.Pick(4) != 0) bytes += "\r\n";
        watchdog.Step(std::to_string(i));
        // Sent in pieces, each followed by a turn of the serving side.
        for (size_t done = 0; done < bytes.size();) {
            const size_t piece = std::min(bytes.size() - done, 1 + m.Pick(700));
            const ssize_t n = ::send(fds[0], bytes.data() + done, piece, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            done += static_cast<size_t>(n);
            const LineSocket::Status st = line->Wait(0);
            while (auto text = line->NextLine()) {
                DispatchResult r = dispatcher->Handle(EditLine(*text));
                ++handled;
                for (const std::string& out : r.lines) {
                    ASSERT_FALSE(HasLineBreakOrNul(out)) << "reply to input " << i;
                    line->Queue(out);
                }
                ASSERT_FALSE(HasLineBreakOrNul(r.notification));
                if (r.close) break;
            }
            // A connection ends on an overlong line or output nobody takes: a new one comes.
            if (line->Overlong() || st == LineSocket::Status::Failed || st == LineSocket::Status::Closed) {
                line.reset();
                ::close(fds[0]);
                newPair(fds);
                line = std::make_unique<LineSocket>(fds[1], 4096, 1 << 20);
                dispatcher = std::make_unique<Dispatcher>(store, settings, store.RaceContextOf(1), clock);
                ++reconnects;
                break;
            }
            // Drain what was sent back, as a client would.
            char sink[65536];
            while (::recv(fds[0], sink, sizeof sink, MSG_DONTWAIT) > 0) {
            }
        }
        if (log.size() > 10000) log.clear();
    }
    EXPECT_GT(handled, kInputs / 2);
    line.reset();
    ::close(fds[0]);

    // Valid requests are still answered, and the database is whole.
    Dispatcher fresh(store, settings, store.RaceContextOf(1), clock);
    EXPECT_EQ(fresh.Handle("a 0").lines.back().rfind("A ", 0), 0u);
    EXPECT_EQ(fresh.Handle("i 0").lines.back().rfind("I 1;", 0), 0u);
    EXPECT_EQ(fresh.Handle("p 1;1").lines.back().rfind("P 1;1;", 0), 0u);
    EXPECT_EQ(fresh.Handle("c 1;H21").lines.back().rfind("L ", 0), 0u);
    // The fuzz changed cards, starts and finishes as any client may: runner 1 gets its card
    // and a fresh result row back, and its readout is answered as before.
    fx.Exec("UPDATE Runner SET chipnr = 'old' || chipnr WHERE chipnr = '1001' AND number <> 1");
    EXPECT_EQ(fresh.Handle("g 0;1;1001;x").lines.back().rfind("G 0;1;1001;;", 0), 0u);
    fx.Exec("UPDATE Result SET starttime = 0, finishtime = -1, penalty = 0, status = 9 WHERE number = 1 AND eday = 1");
    // The readout journal remembers the fuzz's readouts of this card: the same readout is answered as a re-read
    // of what is stored, other punches as a conflict for the secretariat. Either is a whole, valid answer.
    const std::string answer = fresh.Handle("s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300").lines.back();
    const bool result = answer.rfind("S 1001;", 0) == 0 && answer.find(";First1;C  D,E;H21;A B;") != std::string::npos;
    const bool conflict = answer.rfind("E \"Card read before with other punches", 0) == 0;
    EXPECT_TRUE(result || conflict) << answer;
    EXPECT_EQ(fx.QueryText("PRAGMA integrity_check"), "ok");
    std::printf("protocol fuzz: seed %u, %d inputs, %d lines handled, %d reconnects\n", seed, kInputs, handled,
                reconnects);
}

const std::vector<std::string> kQueries = {
    "fs1=12", "fs2=tamm", "fs3=1001", "fs4=Club", "fs5=H21", "sx=2&club=North+OK&class=D21",
    "sx=3&number=42&lastname=%C3%95un&birthday=1990-04-05", "sx=4&chipnr=777&RunnerNote=paid%0D%0Acash",
    "sx=1&firstname=A&lastname=C%0D%0AD", "sx=0&club=X&class=Y", "race=1&class=H21", ""};
const std::vector<std::string> kNotifications = {"Z 1;50000;-2;0", "Z 3;360000;-1;4", "Z 6;0;-3;0"};
const std::vector<std::string> kPaths = {"/", "/index.html", "/live/", "/live/index.html", "/../secret.txt",
                                         "/%2e%2e/secret.txt", "/a/b/../../index.html", "//etc/passwd"};

TEST(ProtocolFuzz, WebRequestHandlers) {
    const unsigned seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (ORV_FUZZ_SEED repeats it)");
    test::ServerEventFixture fx;
    const std::string root = fx.Dir() + "/localweb";
    std::filesystem::create_directories(root + "/live");
    std::ofstream(root + "/index.html") << "home";
    std::ofstream(root + "/live/index.html") << "live";
    std::ofstream(fx.Dir() + "/secret.txt") << "secret";
    FixedClock clock(LocalDateTime{2026, 6, 1, 10, 30, 0, 0});
    TdmData data = TdmData::Open(fx.Dir(), "", 2, clock);
    data.ResultsDb().Exec("PRAGMA synchronous=OFF");
    RunnerSearchIndex index;
    Mutator m(seed);
    Watchdog watchdog(std::chrono::seconds(30));
    constexpr int kInputs = 4000;
    for (int i = 0; i < kInputs; ++i) {
        watchdog.Step(std::to_string(i));
        const std::string query = m.Mutate(kQueries);
        const DocumentAnswer a = HandleRunnerCommand(data, query, m.Pick(2) ? &index : nullptr);
        if (a.handled) {
            EXPECT_TRUE(a.body.rfind("Err", 0) == 0 || a.body.rfind("[", 0) == 0) << a.body;
        }
        const std::string path = m.Mutate(kPaths);
        if (auto file = ResolveStaticFile(root, path)) {
            const std::string canonical = std::filesystem::weakly_canonical(*file).string();
            EXPECT_EQ(canonical.rfind(std::filesystem::weakly_canonical(root).string(), 0), 0u) << path;
        }
        FolderAddress(root, path);
        ContentTypeFor(path);
        if (auto n = ParseNotification(m.Mutate(kNotifications))) StreamEventJson(data.ResultsDb(), *n, 1, 0);
    }
    // Searches and updates are still answered.
    EXPECT_FALSE(HandleRunnerCommand(data, "sx=1&club=After+Fuzz&zip=1", &index).handled);
    EXPECT_EQ(data.ReadRunner(1)->club, "After Fuzz");
    EXPECT_NE(HandleRunnerCommand(data, "fs4=after fuzz", &index).body.find("{\"id\":\"1\","), std::string::npos);
    EXPECT_EQ(fx.QueryText("PRAGMA integrity_check"), "ok");
    // Whatever the updates stored holds no control character.
    EXPECT_EQ(fx.QueryInt("SELECT count(*) FROM Runner WHERE firstname GLOB '*[' || char(1,9,10,13) || ']*' "
                          "OR lastname GLOB '*[' || char(1,9,10,13) || ']*' OR club GLOB '*[' || char(1,9,10,13) || ']*'"),
              0);
}

}  // namespace
}  // namespace orv
