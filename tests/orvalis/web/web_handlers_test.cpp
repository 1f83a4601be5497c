// The web service's handlers without a server: percent-decoding, the runner search and
// update commands (the refusals of the safe form included), static file resolution and the
// live result lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "common/json_quote.h"
#include "event_fixture.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "orvalis/web/class_result_source.h"
#include "orvalis/web/live_results.h"
#include "orvalis/web/live_standings.h"
#include "orvalis/web/query_text.h"
#include "orvalis/web/runner_commands.h"
#include "orvalis/web/runner_search_index.h"
#include "orvalis/web/static_files.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Each row decodes `in` with `plus` deciding whether '+' means a space. Escapes that are not two
// hex digits ("%zz", a cut "%4", a lone "%") are kept as literal text rather than refused. "%00"
// yields a real zero byte.
TEST(PercentDecode, Cases) {
    struct Case {
        const char* name;
        const char* in;
        bool plus;
        // `out` is a std::string rather than a C string so the "nul" case keeps its length of
        // three; a C string would end at the zero byte.
        std::string out;
    } cases[] = {
        {"plain", "abc", true, "abc"},
        {"escape", "North%20OK", true, "North OK"},
        {"plus_as_space", "North+OK", true, "North OK"},
        {"plus_kept", "a+b", false, "a+b"},
        {"escaped_plus_stays", "a%2Bb", true, "a+b"},
        {"utf8", "%C3%95un", true, "\xC3\x95un"},
        {"lower_hex", "%c3%b5", true, "\xC3\xB5"},
        {"bad_escape", "100%zz", true, "100%zz"},
        {"cut_escape", "a%4", true, "a%4"},
        {"lone_percent", "%", true, "%"},
        {"nul", "a%00b", false, std::string("a\0b", 3)},
    };
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the case name
    // labels each failure.
    for (const Case& c : cases) EXPECT_EQ(PercentDecode(c.in, c.plus), c.out) << c.name;
}

TEST(SplitQuery, EscapedSeparatorsStayInValues) {
    // The query is split at '&' and '=' before decoding, so "%26" and "%3D" end up inside values
    // as '&' and '='. "bare", which has no '=', still becomes a part with that name.
    const std::vector<QueryPart> p = SplitQuery("sx=12&club=A%26B&note=x%3Dy&bare", 16);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1].value, "A&B");
    EXPECT_EQ(p[2].value, "x=y");
    EXPECT_EQ(p[3].name, "bare");
    // The second argument caps the number of parts: four pieces with a cap of 2 give two parts,
    // and the rest is dropped.
    EXPECT_EQ(SplitQuery("a&b&c&d", 2).size(), 2u);
    // QueryValue decodes what it finds, so "H%2021" comes back as "H 21". A name that is absent
    // gives nullopt, not an empty string.
    EXPECT_EQ(QueryValue("race=2&class=H%2021", "class"), "H 21");
    EXPECT_EQ(QueryValue("race=2", "class"), std::nullopt);
}

// Four runners: three whose last names differ only in case, and one whose names and club hold
// characters that JSON must escape.
class RunnerCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept because the update tests change this runner, start number 12.
        tamm1_ = fx_.AddRunner("Mari", "Tamm", "H21", "North", 12);
        fx_.AddRunner("Jaan", "TAMM", "H21", "South", 3);
        fx_.AddRunner("Ülle", "tamm", "D21", "North", 7);
        // Start number 20; its names and club mix '<', '>', '"', '&', '/' and a backslash.
        quoted_ = fx_.AddRunner("A<b>", "O\"Brien & Co", "D21", "Club/\\", 20);
    }
    // The answer of the search statement; the in-memory index must give the same.
    std::string Search(const std::string& query) {
        // Without an index, the command answers through the database statement.
        const DocumentAnswer a = HandleRunnerCommand(fx_.Data(), query);
        EXPECT_TRUE(a.handled) << query;
        // The same query through index_ must give a byte-identical body, so every Search call also
        // checks that the two ways agree.
        EXPECT_EQ(HandleRunnerCommand(fx_.Data(), query, &index_).body, a.body) << query;
        return a.body;
    }
    // The optional from ReadRunner is dereferenced directly, so callers pass only ids of runners
    // that exist.
    RunnerRow Runner(int id) { return *fx_.Data().ReadRunner(id); }
    // Every column of every runner, for "nothing changed".
    std::string Dump() {
        std::string out;
        // SELECT * takes every column, so a change to any field, allowed or not, alters the dump.
        Statement s = fx_.Data().ResultsDb().Prepare("SELECT * FROM Runner ORDER BY id");
        while (s.Step())
            for (int i = 0; i < s.ColumnCount(); ++i) out += s.Text(i) + "|";
        // Of the results, only class and number are taken, the two columns an update carries over
        // to Result rows.
        Statement r = fx_.Data().ResultsDb().Prepare("SELECT id, class, number FROM Result ORDER BY id");
        while (r.Step()) out += r.Text(0) + r.Text(1) + r.Text(2) + ";";
        return out;
    }

    test::ListEventFixture fx_;
    // Lives for the whole test, so later searches show whether it noticed earlier changes.
    RunnerSearchIndex index_;
    int tamm1_ = 0, quoted_ = 0;
};

TEST_F(RunnerCommandsTest, SearchFindsEveryCaseInNumberOrderWithEscapedNames) {
    // fs2 searches the last name, and the match ignores case.
    const std::string body = Search("fs2=tamm");
    // TAMM (3), tamm (7), Tamm (12) in start-number order; texts as \u escapes.
    EXPECT_EQ(body.find("{\"id\":\"2\",\"nr\":\"3\",\"fn\":\"\\u004A\\u0061\\u0061\\u006E\""), 1u) << body;
    // Ülle (7) is listed before Mari (12).
    EXPECT_LT(body.find("\"nr\":\"7\""), body.find("\"nr\":\"12\""));
    // The non-ASCII letter is escaped as its code point U+00DC, not as its two UTF-8 bytes.
    EXPECT_NE(body.find("\"fn\":\"\\u00DC\\u006C\\u006C\\u0065\""), std::string::npos) << body;  // Ülle
    // Fields the fixture leaves unset show as empty strings, and "pm" closes the object.
    EXPECT_NE(body.find("\"ca\":\"EST\",\"bd\":\"\",\"pm\":\"\"}"), std::string::npos) << body;
}

// fs1 is the start number, fs3 the chip, fs4 the club, fs5 the class and fs2 the last name.
TEST_F(RunnerCommandsTest, SearchTable) {
    struct Case {
        const char* name;
        const char* query;
        int hits;
    } cases[] = {
        {"number", "fs1=12", 1},
        {"number_not_a_number_is_zero", "fs1=abc", 0},
        {"chip", "fs3=500003", 1},
        {"club_upper", "fs4=north", 2},
        {"club_escaped_value", "fs4=Club%2F%5C", 1},
        {"class", "fs5=d21", 2},
        {"sql_text", "fs2=x%22%20OR%20%221%22=%221", 0},
        {"sql_quote", "fs2=' OR '1'='1", 0},
        {"nothing", "fs2=nobody", 0},
    };
    for (const Case& c : cases) {
        const std::string body = Search(c.query);
        int hits = 0;
        // Counts the objects by their opening `{"id"`, each search starting one character past the
        // previous hit.
        for (size_t at = body.find("{\"id\""); at != std::string::npos; at = body.find("{\"id\"", at + 1)) ++hits;
        EXPECT_EQ(hits, c.hits) << c.name << ": " << body;
        // With no hits, the body must be exactly the empty JSON array.
        if (c.hits == 0) {
            EXPECT_EQ(body, "[]") << c.name;
        }
    }
    // Quotes, slashes and backslashes inside names stay valid JSON.
    EXPECT_NE(Search("fs1=20").find("\"ln\":\"\\u004F\\\"\\u0042"), std::string::npos);
}

TEST_F(RunnerCommandsTest, OtherQueriesAreLeftToTheServer) {
    // None of these shapes is taken as a command, so handled stays false and the server goes on to
    // serve a file.
    for (const char* q : {"", "fs2=", "fs2", "x=1", "fsx", "sx=5", "sx=5&club=X"})
        EXPECT_FALSE(HandleRunnerCommand(fx_.Data(), q).handled) << q;
    // An fs key with an unknown digit is taken as a command and answered with "Err".
    EXPECT_EQ(HandleRunnerCommand(fx_.Data(), "fs9=x").body, "Err");
}

TEST_F(RunnerCommandsTest, UpdateChangesAllowedColumnsThroughTheRecordRules) {
    const std::string id = std::to_string(tamm1_);
    // '+' decodes to a space in the club. The class change must also reach the runner's results.
    const DocumentAnswer a = HandleRunnerCommand(fx_.Data(), "sx=" + id + "&club=North+OK&class=D21&chipnr=777");
    EXPECT_FALSE(a.handled) << a.body;  // success: the server sends the requested file
    const RunnerRow r = Runner(tamm1_);
    EXPECT_EQ(r.club, "North OK");
    EXPECT_EQ(r.class_, "D21");
    EXPECT_EQ(r.chipnr, "777");
    // The results follow the runner into the new class with its course.
    EXPECT_EQ(fx_.Data().FindResult(tamm1_, 1)->class_, "D21");
    // The results take on the course number of the new class, here 2.
    EXPECT_EQ(fx_.Data().FindResult(tamm1_, 1)->coursenr, 2);

    // The new start number must also reach the race-2 result, and "%C3%95" decodes to the two
    // UTF-8 bytes of Õ.
    HandleRunnerCommand(fx_.Data(), "sx=" + id + "&number=42&lastname=%C3%95un&birthday=1990-04-05");
    EXPECT_EQ(Runner(tamm1_).number, 42);
    EXPECT_EQ(fx_.Data().FindResult(tamm1_, 2)->number, 42);
    EXPECT_EQ(Runner(tamm1_).lastname, "\xC3\x95un");
    // Start number 42 matches only this runner, so the first "bd" key must be the one holding the
    // new birthday.
    EXPECT_EQ(Search("fs1=42").find("\"bd\":\"1990-04-05\""), Search("fs1=42").find("\"bd\""));
    // Fifteen changes in one update (16 parts) are all made.
    EXPECT_FALSE(HandleRunnerCommand(fx_.Data(), "sx=" + id + "&club=A&club=B&club=C&club=D&club=E&club=F&club=G" +
                                                     "&club=H&club=I&club=J&club=K&club=L&club=M&club=N&zip=15",
                                     &index_)
                     .handled);
    // zip is the fifteenth change, the last of sixteen parts; seeing it stored shows that nothing
    // at the limit was cut.
    EXPECT_EQ(Runner(tamm1_).zip, "15");
    // The whole 32-bit range, and a leap day.
    HandleRunnerCommand(fx_.Data(), "sx=" + id + "&codenr=-2147483648&birthday=2000-02-29", &index_);
    EXPECT_EQ(Runner(tamm1_).codenr, std::numeric_limits<int>::min());
    EXPECT_EQ(Search("fs1=42").find("\"bd\":\"2000-02-29\""), Search("fs1=42").find("\"bd\""));

    // The index sees a change made through another connection.
    EXPECT_NE(Search("fs2=%C3%95un").find("\"nr\":\"42\""), std::string::npos);
    // A second connection writes straight to the database, bypassing HandleRunnerCommand, so only
    // the stored data shows the new name.
    Database other = ConnectResultsDatabase(fx_.Dir());
    other.Exec("UPDATE Runner SET lastname='Kask' WHERE number=42");
    EXPECT_NE(Search("fs2=kask").find("\"nr\":\"42\""), std::string::npos);
    // The old name must no longer be found through the index.
    EXPECT_EQ(Search("fs2=%C3%95un"), "[]");

    // SQL text in a value is stored as text, nothing else happens.
    const std::string sql = "x%22%3B DROP TABLE Runner%3B--";
    // The note arrives unencoded, with a raw quote and spaces, and is still stored exactly as
    // given.
    EXPECT_FALSE(HandleRunnerCommand(fx_.Data(), "sx=" + id + "&club=" + sql + "&RunnerNote=' or 1=1").handled);
    EXPECT_EQ(Runner(tamm1_).club, "x\"; DROP TABLE Runner;--");
    EXPECT_EQ(Runner(tamm1_).RunnerNote, "' or 1=1");
    // A note may span lines.
    EXPECT_FALSE(HandleRunnerCommand(fx_.Data(), "sx=" + id + "&club=X&RunnerNote=paid%0D%0Acash").handled);
    // CR LF is accepted in a note, although the refusal cases reject it in names.
    EXPECT_EQ(Runner(tamm1_).RunnerNote, "paid\r\ncash");
}

// Every case must be taken as a command, answer with the expected error prefix, and leave the
// database as it was.
TEST_F(RunnerCommandsTest, UpdateRefusals) {
    const std::string id = std::to_string(tamm1_);
    struct Case {
        const char* name;
        std::string query;
        const char* error;  // start of the answer
    } cases[] = {
        {"id_zero", "sx=0&club=X&class=Y", "Err"},
        {"id_text", "sx=abc&club=X&class=Y", "Err"},
        {"no_runner", "sx=99999&club=X&class=Y", "Err no runner with id 99999"},
        {"key_column", "sx=" + id + "&club=X&id=5", "Err not a field that can be changed here: id"},
        {"money_column", "sx=" + id + "&club=X&fee=0", "Err not a field that can be changed here: fee"},
        {"level_column", "sx=" + id + "&club=X&resultlevel=9", "Err not a field"},
        {"sql_as_name", "sx=" + id + "&club=X&club%3D1%2Cfee=2", "Err not a field"},
        {"unknown", "sx=" + id + "&club=X&nosuch=1", "Err not a field"},
        {"number_text", "sx=" + id + "&club=X&number=12a", "Err number: not a number"},
        {"number_past_32_bits", "sx=" + id + "&club=X&number=2147483648", "Err number: out of range"},
        {"number_far_past", "sx=" + id + "&club=X&number=99999999999", "Err number: out of range"},
        {"codenr_past_32_bits", "sx=" + id + "&club=X&codenr=4294967296", "Err codenr: out of range"},
        {"bad_date", "sx=" + id + "&club=X&birthday=5.4.1990", "Err birthday: not a date"},
        {"no_such_day", "sx=" + id + "&club=X&birthday=2023-02-30", "Err birthday: not a date"},
        {"date_with_more", "sx=" + id + "&club=X&birthday=1990-04-05x", "Err birthday: not a date"},
        {"invalid_utf8", "sx=" + id + "&club=X&lastname=%FF%FE", "Err lastname: not UTF-8"},
        // A line break, NUL or tab in a name would split the station's reply line later.
        {"crlf_in_name", "sx=2&firstname=A&lastname=C%0D%0AD",
         "Err Runner.lastname: a line break (CR) at character 2 is not allowed"},
        {"nul_in_name", "sx=" + id + "&club=X&lastname=C%00D", "Err Runner.lastname: a NUL at character 2"},
        {"tab_in_club", "sx=" + id + "&zip=1&club=North%09OK", "Err Runner.club: a tab at character 6"},
        {"c1_in_name", "sx=" + id + "&club=X&firstname=A%C2%85", "Err Runner.firstname: a U+0085 at character 2"},
        // 16 parts are read; a 17th change would be dropped unseen.
        {"seventeen_parts", "sx=" + id + "&club=X&club=X&club=X&club=X&club=X&club=X&club=X&club=X&club=X&club=X" +
                                "&club=X&club=X&club=X&club=X&club=X&number=99",
         "Err more than 15 fields"},
    };
    // Taken once: since no refusal may change anything, the same snapshot serves every case.
    const std::string before = Dump();
    for (const Case& c : cases) {
        const DocumentAnswer a = HandleRunnerCommand(fx_.Data(), c.query);
        EXPECT_TRUE(a.handled) << c.name;
        // rfind(prefix, 0) == 0 tests whether the answer starts with the expected text.
        EXPECT_EQ(a.body.rfind(c.error, 0), 0u) << c.name << ": " << a.body;
        EXPECT_EQ(Dump(), before) << c.name;  // a refused update changes nothing, not even the allowed part
    }
}

TEST(StaticFiles, StayInsideTheDocumentFolder) {
    // The process id keeps parallel runs apart, and remove_all clears anything left from an
    // earlier run.
    const fs::path base = fs::temp_directory_path() / ("orv_web_static_" + std::to_string(::getpid()));
    fs::remove_all(base);
    const fs::path root = base / "localweb";
    fs::create_directories(root / "live");
    // "secret" sits beside the document folder, the target of the climbing paths.
    fs::create_directories(base / "secret");
    std::ofstream(root / "index.html") << "home";
    std::ofstream(root / "live" / "index.html") << "live";
    std::ofstream(root / "a b.css") << "css";
    std::ofstream(base / "secret" / "passwd") << "secret";
    // The name starts like the root ("localweb"), so a check that only compares string prefixes
    // would let "/../localweb2.txt" through.
    std::ofstream(base / "localweb2.txt") << "beside";
    // Both links lie inside the root but point outside it, so resolution has to follow links
    // before checking containment.
    fs::create_symlink(base / "secret", root / "escape");
    fs::create_symlink(base / "secret" / "passwd", root / "link.txt");
    struct Case {
        const char* path;
        const char* file;  // relative to root, nullptr: refused
    } cases[] = {
        {"/", "index.html"},
        {"/index.html", "index.html"},
        {"/live/", "live/index.html"},
        {"/live", "live/index.html"},
        {"/a%20b.css", "a b.css"},
        {"/missing.html", nullptr},
        {"/../secret/passwd", nullptr},
        {"/../../etc/passwd", nullptr},
        {"/%2e%2e/secret/passwd", nullptr},
        {"/%2E%2E%2Fsecret%2Fpasswd", nullptr},
        {"/live/../../secret/passwd", nullptr},
        {"/..%5csecret%5cpasswd", nullptr},
        {"/escape/passwd", nullptr},
        {"/link.txt", nullptr},
        {"/../localweb2.txt", nullptr},
        {"/index.html%00.png", nullptr},
        {"relative", nullptr},
        {"//etc/passwd", nullptr},
    };
    for (const Case& c : cases) {
        // The expected path goes through fs::canonical, so a resolved file comes back as its
        // canonical path.
        const std::optional<std::string> got = ResolveStaticFile(root.string(), c.path);
        if (c.file)
            EXPECT_EQ(got, fs::canonical(root / c.file).string()) << c.path;
        else
            EXPECT_EQ(got, std::nullopt) << c.path;
    }
    // A folder named without its "/" is sent on to the address with it, so that the relative
    // links of its index.html lead into the folder.
    const std::pair<const char*, std::optional<std::string>> folders[] = {
        {"/live", "/live/"},  {"/%6Cive", "/%6Cive/"},   {"/live/", std::nullopt},
        {"/", std::nullopt},  {"/index.html", std::nullopt}, {"/escape", std::nullopt},
        {"/nothing", std::nullopt}, {"/../localweb", std::nullopt},
    };
    // The redirect keeps the request's own spelling ("/%6Cive" stays escaped). The "escape" link
    // and a path that climbs out of the root get no redirect.
    for (const auto& [path, want] : folders) EXPECT_EQ(FolderAddress(root.string(), path), want) << path;
    // The extension match ignores case, and a name without an extension gets octet-stream.
    EXPECT_EQ(ContentTypeFor("x/index.HTML"), "text/html; charset=utf-8");
    EXPECT_EQ(ContentTypeFor("live.js"), "application/javascript; charset=utf-8");
    EXPECT_EQ(ContentTypeFor("noext"), "application/octet-stream");
    // No ASSERT precedes this line, so the folder is removed even when cases fail.
    fs::remove_all(base);
}

// A notification is "Z " followed by exactly four fields separated by ';'. Three or five fields,
// another leading letter, or no fields are refused.
TEST(Notification, Parse) {
    struct Case {
        const char* line;
        bool ok;
        int number, time, kind;
    } cases[] = {
        {"Z 12;314500;-2;0", true, 12, 314500, -2},
        {"Z 5;700000000;-1;7", true, 5, 700000000, -1},
        {"Z 5;1;-3", false, 0, 0, 0},
        {"Z 5;1;-3;0;9", false, 0, 0, 0},
        {"S 5;1;-3;0", false, 0, 0, 0},
        {"Z", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto n = ParseNotification(c.line);
        ASSERT_EQ(n.has_value(), c.ok) << c.line;
        // Refused lines have no fields to check.
        if (!n) continue;
        EXPECT_EQ(n->number, c.number);
        EXPECT_EQ(n->time, c.time);
        EXPECT_EQ(n->kind, c.kind);
    }
    // Each line of the data becomes its own "data:" line, and a blank line ends the event.
    EXPECT_EQ(SseMessage(3, "result", "a\nb"), "id: 3\nevent: result\ndata: a\ndata: b\n\n");
}

TEST(LiveResults, PlacesAsInTheListsAndStreamEvents) {
    test::ListEventFixture fx;
    const int a = fx.AddRunner("Ann", "One", "H21", "<&>", 1);
    const int b = fx.AddRunner("Bob", "Two", "H21", "B", 2);
    const int c = fx.AddRunner("Cid", "Three", "H21", "C", 3);
    const int d = fx.AddRunner("Dan", "Four", "H21", "D", 4);
    fx.AddRunner("Eve", "Five", "H21", "E", 5);  // no result yet: not listed
    fx.SetResult(a, 1, 0, 360000, 0);
    fx.SetResult(b, 1, 0, 300000, 0);
    fx.SetResult(c, 1, 0, 360000, 0);
    fx.SetResult(d, 1, 0, 200000, 3);  // did not finish
    // The source is built on the live database after the results are set, so it reads them.
    ClassResultSource source(fx.Data().ResultsDb());
    const std::vector<LiveRow> rows = ClassResults(source, "H21", 1, 0);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "Bob Two");
    EXPECT_EQ(rows[0].place, "1.");
    EXPECT_EQ(rows[0].behind, "");
    // Ann and Cid both have 360000, so both are placed "2.".
    EXPECT_EQ(rows[1].place, "2.");
    EXPECT_EQ(rows[2].place, "2.");  // tie
    // Both are 60000 behind Bob's 300000, so their behind texts match.
    EXPECT_EQ(rows[1].behind, rows[2].behind);
    EXPECT_FALSE(rows[1].behind.empty());
    EXPECT_EQ(rows[3].name, "Dan Four");
    // A runner who did not finish gets neither a place nor a time behind.
    EXPECT_EQ(rows[3].place, "");
    EXPECT_EQ(rows[3].behind, "");

    const std::string json = ResultsJson(1, "H21", rows);
    EXPECT_EQ(json.rfind("{\"race\":1,\"class\":\"\\u0048\\u0032\\u0031\",\"results\":[{", 0), 0u) << json;
    // Number 1 is Ann, so the event carries her runner object with place first.
    const std::string ev = StreamEventJson(fx.Data().ResultsDb(), {1, 360000, -2, 0}, 1, 0);
    EXPECT_EQ(ev.rfind("{\"nr\":1,\"kind\":-2,\"time\":360000,\"race\":1,\"runner\":{\"place\":", 0), 0u) << ev;
    // Ann's club "<&>" arrives fully escaped.
    EXPECT_NE(ev.find("\"club\":\"\\u003C\\u0026\\u003E\""), std::string::npos) << ev;
    // A number that matches no runner gives an event without a runner object.
    EXPECT_EQ(StreamEventJson(fx.Data().ResultsDb(), {999, 1, -2, 0}, 1, 0), "{\"nr\":999,\"kind\":-2,\"time\":1,\"race\":1}");
    // All five H21 runners are counted, including Eve, who has no result.
    EXPECT_NE(ClassesJson(fx.Data().ResultsDb()).find("\"runners\":5"), std::string::npos);
}

// What a list shows of each runner: place, result and time behind, by runner id.
std::map<int, std::string> Shown(const std::vector<LiveRow>& rows) {
    std::map<int, std::string> out;
    // Only place, result and behind are joined. std::map orders by id, so two lists compare equal
    // whatever order their rows come in.
    for (const LiveRow& r : rows) out[r.id] = r.place + "|" + r.result + "|" + r.behind;
    return out;
}

// The standings are read once and then changed in place by each notification; after every
// step they show what the result lists show when read from scratch.
TEST(LiveStandings, InPlaceChangesAgreeWithTheLists) {
    test::ListEventFixture fx;
    const int a = fx.AddRunner("Ann", "One", "W16", "A", 101);
    const int b = fx.AddRunner("Bea", "Two", "W16", "B", 102);
    const int c = fx.AddRunner("Cat", "Three", "W16", "C", 103);
    const int d = fx.AddRunner("Dot", "Four", "W16", "D", 104);
    const int e = fx.AddRunner("Eva", "Five", "W16", "E", 105, 9);  // listed, not counted
    const int f = fx.AddRunner("Fay", "Six", "W16", "F", 106);
    LiveStandings standings(fx.Data().ResultsDb(), 0, 1);
    // Before any result the class shows no rows.
    EXPECT_TRUE(standings.Rows("W16", 1).empty());
    struct Step {
        const char* what;
        int runner, number, time, status;
        std::string place;  // of the runner in the stream event
    } steps[] = {
        {"first finisher", a, 101, 180000, 0, "1."},
        {"a faster one", b, 102, 175400, 0, "1."},
        {"a tie shares the place", c, 103, 180000, 0, "2."},
        {"did not finish", d, 104, 200000, 3, ""},
        {"level 9 between them", e, 105, 177000, 0, "-"},
        {"the one after the tie is fourth", f, 106, 190000, 0, "4."},
        {"a correction takes the lead", a, 101, 170000, 0, "1."},
        {"the tie is broken by a mispunch", c, 103, 160000, 4, ""},
        {"taken back to no result", b, 102, -1, 9, ""},
    };
    for (const Step& st : steps) {
        // The database changes first, so the standings and the freshly read list see the same
        // state.
        fx.SetResult(st.runner, 1, 0, st.time, st.status);
        // -2 is the kind and the status goes along. The returned event text is checked below.
        const std::string ev = standings.Apply({st.number, st.time, -2, st.status}, 1);
        ClassResultSource source(fx.Data().ResultsDb());
        const std::vector<LiveRow> lists = ClassResults(source, "W16", 1, 0);
        EXPECT_EQ(Shown(standings.Rows("W16", 1)), Shown(lists)) << st.what;
        // A negative time takes a result back; its event must then carry no runner object.
        if (st.time < 0) {
            EXPECT_EQ(ev.find("\"runner\""), std::string::npos) << st.what << ": " << ev;
        } else {
            EXPECT_NE(ev.find("\"runner\":{\"place\":" + JsonQuote(st.place) + ","), std::string::npos) << st.what << ": " << ev;
        }
        // The standings' own JSON must equal ResultsJson built from their rows.
        EXPECT_EQ(standings.ResultsJson("W16", 1), ResultsJson(1, "W16", standings.Rows("W16", 1))) << st.what;
    }
    // The list order: by time, statuses after the times.
    const std::vector<LiveRow> rows = standings.Rows("W16", 1);
    // Checked on adjacent pairs only, which is enough for the whole list.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1].time, rows[i].time);

    // A runner moved to another class leaves this one and shows in the other.
    fx.Data().ResultsDb().Exec("UPDATE Runner SET \"class\"='W18' WHERE id=" + std::to_string(f));
    // Sending the same result again makes Apply reread the runner, who now leaves W16 for W18.
    const std::string moved = standings.Apply({106, 190000, -2, 0}, 1);
    EXPECT_NE(moved.find("\"class\":" + JsonQuote("W18")), std::string::npos) << moved;
    // Fay is the only runner in W18, so she is placed first there.
    EXPECT_NE(moved.find("\"place\":" + JsonQuote("1.")), std::string::npos) << moved;
    ClassResultSource source(fx.Data().ResultsDb());
    EXPECT_EQ(Shown(standings.Rows("W16", 1)), Shown(ClassResults(source, "W16", 1, 0)));
    EXPECT_EQ(standings.Rows("W18", 1).size(), 1u);
    // An unknown class is answered and not kept.
    const size_t held = standings.LoadedClasses();
    EXPECT_TRUE(standings.Rows("NOPE", 1).empty());
    EXPECT_EQ(standings.LoadedClasses(), held);
}

// The whole race read at once shows what each class read on first use shows, and later
// notifications change it in place as before.
TEST(LiveStandings, RaceReadAtOnceAgreesWithTheLists) {
    test::ListEventFixture fx;
    const int a = fx.AddRunner("Ann", "One", "W16", "A", 101);
    const int b = fx.AddRunner("Bea", "Two", "W16", "B", 102);
    const int c = fx.AddRunner("Cat", "Three", "M16", "C", 103);
    fx.AddRunner("Dot", "Four", "M16", "D", 104);  // no result row
    fx.SetResult(a, 1, 0, 180000, 0);
    fx.SetResult(b, 1, 0, 175000, 0);
    fx.SetResult(c, 1, 0, 190000, 3);
    LiveStandings standings(fx.Data().ResultsDb(), 0, 1);
    // Loads both classes that have results: W16, and M16 through Cat's result row.
    standings.LoadRace();
    EXPECT_EQ(standings.LoadedClasses(), 2u);
    // Compares the standings for a class with that class's list read from scratch.
    auto agree = [&](const char* klass) {
        ClassResultSource source(fx.Data().ResultsDb());
        EXPECT_EQ(Shown(standings.Rows(klass, 1)), Shown(ClassResults(source, klass, 1, 0))) << klass;
    };
    agree("W16");
    agree("M16");
    // Bea led with 175000; Ann's correction to 170000 takes the lead.
    fx.SetResult(a, 1, 0, 170000, 0);
    const std::string ev = standings.Apply({101, 170000, -2, 0}, 1);
    EXPECT_NE(ev.find("\"place\":" + JsonQuote("1.")), std::string::npos) << ev;
    agree("W16");
}

}  // namespace
}  // namespace orv
