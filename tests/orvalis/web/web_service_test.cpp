// The web service in orvalis-cli serve, over real sockets: files and commands, hostile
// requests (escapes, huge and broken queries, SQL text, climbing paths), the keep-alive
// limit, a bounded burst of concurrent requests, and a readout of the data server arriving on
// the result stream.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "event_fixture.h"
#include "http_client.h"
#include "line_client.h"
#include "orvalis/db/statement.h"
#include "serve_process.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

const std::string kReadout = "s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300";

class WebServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::ServeProcess::CliPath().empty()) GTEST_SKIP() << "orvalis-cli not built";
        root_ = fs::path(fx_.Dir()) / "localweb";
        fs::create_directories(root_ / "live");
        std::ofstream(root_ / "index.html") << "<html>home</html>";
        std::ofstream(root_ / "ok.txt") << "OK\n";
        std::ofstream(root_ / "live" / "index.html") << "<html>live</html>";
        std::ofstream(fs::path(fx_.Dir()) / "secret.txt") << "do not serve";
        serve_ = std::make_unique<test::ServeProcess>(fx_.Dir(), root_.string());
        ASSERT_TRUE(serve_->Ok()) << serve_->Output();
    }
    // The runner rows and the class and number of every result row.
    std::string Dump() {
        std::string out;
        Statement s = fx_.Db().Prepare("SELECT * FROM Runner ORDER BY id");
        while (s.Step())
            for (int i = 0; i < s.ColumnCount(); ++i) out += s.Text(i) + "|";
        Statement r = fx_.Db().Prepare("SELECT id, class, number, runner_id FROM Result ORDER BY id");
        while (r.Step()) out += r.Text(0) + r.Text(1) + r.Text(2) + r.Text(3) + ";";
        return out;
    }

    test::ServerEventFixture fx_;
    fs::path root_;
    std::unique_ptr<test::ServeProcess> serve_;
};

TEST_F(WebServiceTest, FilesCommandsAndHostileRequests) {
    test::HttpClient http(serve_->WebPort());
    EXPECT_EQ(http.Get("/").body, "<html>home</html>");
    EXPECT_EQ(http.Get("/live/").body, "<html>live</html>");
    const test::HttpAnswer folder = http.Get("/live?x=1");
    EXPECT_EQ(folder.status, 301);
    EXPECT_NE(folder.headers.find("Location: /live/?x=1\r\n"), std::string::npos) << folder.headers;
    const test::HttpAnswer search = http.Get("/?fs2=last1");
    EXPECT_EQ(search.status, 200);
    EXPECT_EQ(search.body.rfind("[{\"id\":\"1\",\"nr\":\"1\",\"fn\":", 0), 0u) << search.body;
    EXPECT_EQ(http.Get("/api/classes").status, 200);
    EXPECT_EQ(http.Get("/api/results?class=H21&race=9").status, 400);

    // An update serves the requested file; a refused one answers "Err" and changes nothing.
    EXPECT_EQ(http.Get("/ok.txt?sx=1&club=North+OK&class=D21").body, "OK\n");
    EXPECT_EQ(fx_.QueryText("SELECT club FROM Runner WHERE id=1"), "North OK");
    EXPECT_EQ(fx_.QueryText("SELECT class FROM Result WHERE runner_id=1 AND eday=1"), "D21");
    const std::string before = Dump();
    const char* refused[] = {
        "/ok.txt?sx=0&club=X&class=Y",
        "/ok.txt?sx=1&club=X&id=9",
        "/ok.txt?sx=1&club=X&%22id%22=9",
        "/ok.txt?sx=1&club=X&club%3D%27x%27%2Cfee=1",
        "/ok.txt?sx=1&club=X&lastname=%C3%28",
        "/ok.txt?sx=-1%20OR%201=1&club=X&class=Y",
    };
    for (const char* target : refused) EXPECT_EQ(http.Get(target).body.substr(0, 3), "Err") << target;
    EXPECT_EQ(Dump(), before);

    // SQL text in every editable field is stored as text.
    const std::string sql = "%27%3B%20DELETE%20FROM%20Runner%3B--%22";
    EXPECT_EQ(http.Get("/ok.txt?sx=2&firstname=" + sql + "&lastname=" + sql + "&club=" + sql + "&country=" + sql +
                       "&chipnr=" + sql + "&RunnerNote=" + sql).body,
              "OK\n");
    EXPECT_EQ(fx_.QueryText("SELECT lastname FROM Runner WHERE id=2"), "'; DELETE FROM Runner;--\"");
    EXPECT_EQ(fx_.QueryInt("SELECT count(*) FROM Runner"), 7);
    EXPECT_EQ(http.Get("/?fs5=" + sql).body, "[]");

    // Paths that climb out of the folder, and broken requests.
    const char* outside[] = {"/../secret.txt", "/../../etc/passwd", "/%2e%2e/secret.txt", "/%2e%2e%2fsecret.txt",
                             "/live/../../secret.txt", "/..%5csecret.txt", "/%00", "/index.html%00.txt"};
    for (const char* target : outside) {
        const test::HttpAnswer a = test::HttpClient(serve_->WebPort()).Raw(std::string("GET ") + target +
                                                                          " HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_NE(a.status, 200) << target;
        EXPECT_EQ(a.body.find("do not serve"), std::string::npos) << target;
        EXPECT_EQ(a.body.find("root:"), std::string::npos) << target;
    }
    for (const std::string& target :
         {std::string("/?fs2=%zz%"), std::string("/?fs2=%C3%28%FF"), std::string("/?sx=%%%&%=&="),
          std::string("/?fs2=") + std::string(1024 * 1024, 'A'), std::string("/") + std::string(1024 * 1024, 'b'),
          std::string("/?sx=1&club=") + std::string(1024 * 1024, 'x') + "&class=H21"}) {
        test::HttpClient one(serve_->WebPort());
        one.Raw("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n", 10000);  // any answer, or a closed connection
    }
    test::HttpClient raw(serve_->WebPort());
    EXPECT_EQ(raw.Raw("GET /?fs2=\xC3\x28\xFF HTTP/1.1\r\nHost: x\r\n\r\n").status, 200);
    EXPECT_EQ(raw.Raw("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc").status, 405);
    raw.Raw("GARBAGE\r\n\r\n");
    EXPECT_TRUE(serve_->Running());
    EXPECT_EQ(test::HttpClient(serve_->WebPort()).Get("/").status, 200);
    EXPECT_EQ(fx_.QueryInt("SELECT count(*) FROM Runner"), 7);
    EXPECT_EQ(serve_->Stop(), 0);
}

// A peer that never ends its request (endless body, header line or address) must not make
// the program buffer it: the service stops reading, the sender stalls (at most the sockets'
// own buffers, some MB, go out) and the service keeps answering others.
TEST_F(WebServiceTest, EndlessRequestsAreNotBuffered) {
    constexpr size_t kFlood = 256u << 20;
    const std::string heads[] = {
        "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n10000000\r\n",
        "GET /ok.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000000\r\n\r\n",
        "GET /ok.txt HTTP/1.1\r\nHost: x\r\nX-Long: ",
        "GET /",
    };
    for (const std::string& head : heads) {
        const size_t sent = test::HttpClient(serve_->WebPort()).Flood(head, kFlood, 1000);
        EXPECT_LT(sent, kFlood / 2) << head;
        EXPECT_EQ(test::HttpClient(serve_->WebPort()).Get("/ok.txt").body, "OK\n") << head;
    }
    EXPECT_TRUE(serve_->Running());
}

// A peer that sends many requests at once and reads none of the answers must not make the
// service hold them all: once its answers pile up unsent, the connection ends.
TEST_F(WebServiceTest, AnswersAreNotPiledUpForAPeerThatDoesNotRead) {
    std::ofstream(root_ / "big.txt") << std::string(1 << 20, 'b');
    std::string requests;
    for (int i = 0; i < 100; ++i) requests += "GET /big.txt HTTP/1.1\r\nHost: x\r\n\r\n";
    const size_t received = test::HttpClient(serve_->WebPort()).SendThenDrain(requests, 1500).size();
    EXPECT_LT(received, size_t{30} << 20);  // of 100 MB asked for
    EXPECT_EQ(test::HttpClient(serve_->WebPort()).Get("/ok.txt").body, "OK\n");
}

// Without its folder the service still answers the commands and the live results; the log
// says why every page is "not found".
TEST_F(WebServiceTest, MissingFolderIsNamedInTheLog) {
    const std::string missing = (fs::path(fx_.Dir()) / "no-such-folder").string();
    test::ServeProcess serve(fx_.Dir(), missing);
    ASSERT_TRUE(serve.Ok()) << serve.Output();
    EXPECT_NE(serve.Output().find("WebService: the folder " + missing + " is missing"), std::string::npos)
        << serve.Output();
    test::HttpClient http(serve.WebPort());
    EXPECT_EQ(http.Get("/").status, 404);
    EXPECT_EQ(http.Get("/?fs1=1").status, 200);
    EXPECT_EQ(serve_->Output().find("is missing"), std::string::npos) << serve_->Output();
}

// Web clients must not take every file handle of the program: with a low limit of open
// files, a crowd of event streams is refused beyond a share of it, and a readout station still
// gets its connection to the data server.
TEST_F(WebServiceTest, CrowdOfStreamsLeavesRoomForTheDataServer) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    test::ServeProcess serve(fx_.Dir(), root_.string());  // inherits the limit
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(serve.Ok()) << serve.Output();

    std::vector<std::unique_ptr<test::HttpClient>> crowd;
    int refused = 0;
    for (int i = 0; i < 260; ++i) {
        crowd.push_back(std::make_unique<test::HttpClient>(serve.WebPort()));
        if (crowd.back()->OpenStream("/api/stream", 3000).status == 503) ++refused;
    }
    EXPECT_GT(refused, 0);
    test::LineClient station(serve.DataPort());
    EXPECT_EQ(station.ReadLine(), "O*V Welcome to ResultService");
    EXPECT_EQ(station.Ask("si"), "OK");
    EXPECT_EQ(station.Ask(kReadout).substr(0, 2), "S ");
    // Once the crowd leaves, clients are served again.
    crowd.clear();
    std::string body;
    for (int attempt = 0; attempt < 30 && body != "OK\n"; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        body = test::HttpClient(serve.WebPort()).Get("/ok.txt").body;
    }
    EXPECT_EQ(body, "OK\n");
}

// HEAD answers end their header block and carry no body, so the next answer on the same
// connection stands apart.
TEST_F(WebServiceTest, HeadAnswersEndTheirHeaders) {
    for (const std::string target : {"/ok.txt", "/?fs1=1", "/nothing.html", "/live", "/api/stream"}) {
        const std::string got = test::HttpClient(serve_->WebPort())
                                    .SendThenDrain("HEAD " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"
                                                   "GET /ok.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                                                   100);
        const size_t second = got.find("HTTP/1.1 200", 1);
        ASSERT_NE(second, std::string::npos) << target << ": " << got;
        EXPECT_EQ(got.substr(second - 4, 4), "\r\n\r\n") << target << ": " << got;
        EXPECT_EQ(got.substr(got.size() - 7), "\r\n\r\nOK\n") << target << ": " << got;
    }
    // A request to change the protocol (the service speaks none but HTTP) gets one answer.
    const std::string upgrade = test::HttpClient(serve_->WebPort())
                                    .SendThenDrain("GET /ok.txt HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
                                                   "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
                                                   100);
    EXPECT_EQ(upgrade.find("HTTP/1.1", 1), std::string::npos) << upgrade;
}

TEST_F(WebServiceTest, KeepAliveEndsAfterOneHundredRequests) {
    test::HttpClient http(serve_->WebPort());
    for (int i = 1; i <= 100; ++i) {
        const test::HttpAnswer a = http.Get("/ok.txt");
        ASSERT_EQ(a.status, 200) << i;
        EXPECT_EQ(a.closed, i == 100) << i;
    }
}

TEST_F(WebServiceTest, ClientAskingForCloseIsAnsweredAndClosed) {
    for (const char* connection : {"close", "Close", "keep-alive, close"}) {
        test::HttpClient http(serve_->WebPort());
        const test::HttpAnswer a =
            http.Send(std::string("GET /ok.txt HTTP/1.1\r\nHost: x\r\nConnection: ") + connection + "\r\n\r\n");
        EXPECT_EQ(a.body, "OK\n") << connection;
        EXPECT_TRUE(a.closed) << connection;
        EXPECT_TRUE(http.ClosedByServer(3000)) << connection;
    }
    test::HttpClient kept(serve_->WebPort());
    EXPECT_FALSE(kept.Send("GET /ok.txt HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n").closed);
    EXPECT_FALSE(kept.ClosedByServer(300));
}

TEST_F(WebServiceTest, BurstOfConcurrentRequests) {
    const std::string before = Dump();
    constexpr int kClients = 50, kEach = 200;  // 10,000 requests
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            test::HttpClient http(serve_->WebPort());
            const std::string targets[] = {"/?fs2=last" + std::to_string(c % 8), "/ok.txt", "/api/results?class=H21",
                                           "/ok.txt?sx=1&id=" + std::to_string(c) + "&club=x", "/../secret.txt",
                                           "/?fs1=%27" + std::to_string(c)};
            for (int i = 0; i < kEach; ++i)
                if (http.Get(targets[i % 6], 20000).status != 0) ++answered;
        });
    }
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(answered.load(), kClients * kEach);
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(serve_->Running());
}

TEST_F(WebServiceTest, ReadoutArrivesOnTheStream) {
    test::HttpClient stream(serve_->WebPort());
    const test::HttpAnswer head = stream.OpenStream("/api/stream");
    ASSERT_EQ(head.status, 200) << head.headers;
    EXPECT_NE(head.headers.find("text/event-stream"), std::string::npos);
    stream.ReadUntil("retry:");

    test::LineClient station(serve_->DataPort());
    EXPECT_EQ(station.ReadLine(), "O*V Welcome to ResultService");
    EXPECT_EQ(station.Ask("si"), "OK");
    EXPECT_EQ(station.Ask(kReadout).substr(0, 2), "S ");
    const std::string got = stream.ReadUntil("\"class\"", 5000);
    EXPECT_NE(got.find("event: result\ndata: {\"nr\":1,\"kind\":-2,"), std::string::npos) << got;
    EXPECT_NE(got.find("\"runner\":{\"place\":\"\\u0031\\u002E\""), std::string::npos) << got;
    EXPECT_NE(got.find("\"result\":\"\\u0030\\u0030\\u003A\\u0030\\u0038\\u002E\\u0032\\u0030\""), std::string::npos)
        << got;  // 00:08.20

    // A page opened later asks for the recent events.
    test::HttpClient late(serve_->WebPort());
    late.OpenStream("/api/stream?since=0");
    EXPECT_NE(late.ReadUntil("\"kind\":-2").find("id: 1\nevent: result"), std::string::npos);
    // The runner's class list shows the new result.
    const std::string list = test::HttpClient(serve_->WebPort()).Get("/api/results?class=H21").body;
    EXPECT_NE(list.find("\"id\":1,\"nr\":1,"), std::string::npos) << list;
}

}  // namespace
}  // namespace orv
