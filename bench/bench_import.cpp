// Entry import benchmark: an IOF XML 3.0 entry list of 25,000 entries for a 5-race event of
// 100 classes imported through the record rules, against the event generator writing the same
// number of runners into the same kind of event; CSV entry files (20,000 entries for two races,
// and the largest a reader takes, 100,000 for five) imported beside a running data server that
// a station keeps sending readouts to, with the import's read, plan and write times and the
// longest wait of a readout; a federation competitor list of 100,000 competitors merged into
// an empty runners database; a last-name search at that size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../tests/support/server_thread.h"
#include "bench_folder.h"
#include "common/clock.h"
#include "line_client.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/event_generator.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/entry_import.h"
#include "orvalis/prep/entry_plan.h"
#include "orvalis/prep/runners_db.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 25000;
constexpr int kRaces = 5;
constexpr int kClasses = 100;
constexpr int kCompetitors = 100000;

// There are 20 family and 10 given names, picked with i % 20 and i % 10. For example, entry 23
// gets "Mägi" and "Kadri".
const char* kFamilies[] = {"Tamm", "Saar", "Sepp", "Mägi", "Kask", "Kukk", "Rebane", "Ilves", "Pärn", "Koppel",
                           "Lepik", "Oja", "Kuusk", "Vaher", "Lill", "Karu", "Raud", "Teder", "Põder", "Mets"};
const char* kGivens[] = {"Mari", "Jaan", "Anna", "Peeter", "Liis", "Toomas", "Kadri", "Andres", "Eva", "Mart"};

// The folder is made on the first call and removed at program exit with every file below it.
orv::bench::TempFolder& Dir() {
    static orv::bench::TempFolder d("import");
    return d;
}

// Each caller starts from an empty folder. A failed removal is ignored through ec, and
// create_directories then reuses what is left.
std::string Fresh(const std::string& name) {
    const fs::path p = Dir().path / name;
    std::error_code ec;
    fs::remove_all(p, ec);
    fs::create_directories(p);
    return p.string();
}

// Odd indexes give "W" and even ones "M", followed by 10 + i. So 0 gives "M10", 7 gives "W17" and
// 99 gives "W109". The same function names the classes and the entries, so every entry's class
// exists.
std::string ClassName(int i) { return (i % 2 ? "W" : "M") + std::to_string(10 + i); }

// Written only when missing, so all iterations of a run read the same file.
std::string EntryListFile() {
    const std::string path = (Dir().path / "entries.xml").string();
    if (fs::exists(path)) return path;
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EntryList xmlns=\"http://www.orienteering.org/datastandard/3.0\" "
           "iofVersion=\"3.0\">\n<Event><Name>Bench</Name></Event>\n";
    for (int i = 0; i < kEntries; ++i) {
        // Ids, cards (2000000 + i) and EST ids are unique per entry. Birth years cycle over 1950
        // to 1999, and every entry enters all five races.
        out << "<PersonEntry><Person sex=\"" << (i % 2 ? "F" : "M") << "\"><Id type=\"EST\">" << 100000 + i
            << "</Id><Id type=\"IOF\">" << 500000 + i << "</Id><Name><Family>" << kFamilies[i % 20] << "</Family><Given>"
            << kGivens[i % 10] << "</Given></Name><BirthDate>19" << 50 + i % 50
            << "-05-17</BirthDate><Nationality code=\"EST\">Estonia</Nationality></Person>"
            << "<Organisation><Name>Club " << i % 300 << "</Name></Organisation><ControlCard>" << 2000000 + i
            << "</ControlCard><Class><Name>" << ClassName(i % kClasses) << "</Name></Class>"
            << "<RaceNumber>1</RaceNumber><RaceNumber>2</RaceNumber><RaceNumber>3</RaceNumber><RaceNumber>4</RaceNumber>"
            << "<RaceNumber>5</RaceNumber><AssignedFee><Fee modifyTime=\"2024-04-02T10:00:00\"><Name>E</Name><Amount>"
            << 20 + i % 10 << ".50</Amount></Fee></AssignedFee><EntryTime>2024-04-01T12:00:00</EntryTime></PersonEntry>\n";
    }
    out << "</EntryList>\n";
    return path;
}

// Adds the kClasses classes that the entry files name, with name and short name equal.
void AddClasses(orv::TdmData& data) {
    for (int i = 0; i < kClasses; ++i) {
        orv::ClassRow c;
        c.name = c.shortname = ClassName(i);
        data.InsertClass(c);
    }
}

// Opening the event is timed here, as it is in the generation benchmark of the data module. Only
// emptying the folder is paused.
void BM_GenerateSameRunners(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = Fresh("generated");
        state.ResumeTiming();
        orv::TdmData data = orv::TdmData::Open(dir, "", kRaces, orv::SystemClock::Instance());
        orv::GenerateOptions o;
        o.runners = kEntries;
        o.classes = kClasses;
        o.seed = 2026;
        orv::GenerateEvent(data, o);
    }
    state.counters["runners"] = kEntries;
}
BENCHMARK(BM_GenerateSameRunners)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Opening the event and adding the classes are paused, so only ImportEntryFile is timed. With test
// false the import writes its rows.
void BM_ImportIofEntryList(benchmark::State& state) {
    const std::string file = EntryListFile();
    orv::ImportReport rep;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = Fresh("imported");
        orv::TdmData data = orv::TdmData::Open(dir, "", kRaces, orv::SystemClock::Instance());
        AddClasses(data);
        state.ResumeTiming();
        orv::ImportOptions o;
        o.type = orv::EntryFileType::Iof3;
        o.test = false;
        rep = orv::ImportEntryFile(data, file, o, orv::SystemClock::Instance());
    }
    state.counters["entries"] = rep.count;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ImportIofEntryList)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---------------------------------------------------------------- import beside readouts

using SteadyClock = std::chrono::steady_clock;

double SecondsSince(SteadyClock::time_point t) {
    return std::chrono::duration<double>(SteadyClock::now() - t).count();
}

// One file per entry count, kept under its count in the name. Entry cards start at 2000000, so
// none clashes with the station's card 1001.
std::string CsvEntryFile(int entries) {
    const std::string path = (Dir().path / ("entries" + std::to_string(entries) + ".csv")).string();
    if (fs::exists(path)) return path;
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < entries; ++i)
        out << "E" << i << ";" << kGivens[i % 10] << ";" << kFamilies[i % 20] << ";" << (i % 2 ? "F" : "M") << ";"
            << ClassName(i % kClasses) << ";EST;Club " << i % 300 << ";" << 2000000 + i << ";1\n";
    return path;
}

// One station sending the same readout again and again, each as soon as the last is
// answered, until stopped; the longest wait for an answer.
class Station {
public:
    // The thread starts in the initialiser list. thread_ is declared last, so stop_ and the
    // counters are initialised before Run reads them.
    explicit Station(int port) : thread_([this, port] { Run(port); }) {}
    ~Station() { Stop(); }
    // Stop can be called more than once. After the join, the plain counters can be read without
    // racing the thread.
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    double LongestMs() const { return longestMs_; }
    long Answered() const { return answered_; }
    long Unanswered() const { return unanswered_; }

private:
    void Run(int port) {
        orv::test::LineClient client;
        // A failed connect or an empty first line counts as one unanswered readout, and the thread
        // stops at once.
        if (!client.Connect(port) || client.ReadLine().empty()) {
            unanswered_ = 1;
            return;
        }
        while (!stop_) {
            const auto sent = SteadyClock::now();
            client.Send("s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300");
            // Waits up to 120000 for the reply. A wait that ends with no reply still counts
            // towards the longest wait.
            const std::string reply = client.ReadLine(120000);
            longestMs_ = std::max(longestMs_, 1000 * SecondsSince(sent));
            // Only replies starting with "S " or "E " count as answered. A timeout or any other
            // text counts as unanswered.
            if (reply.rfind("S ", 0) == 0 || reply.rfind("E ", 0) == 0) ++answered_;
            else ++unanswered_;
        }
    }

    // Atomic because Stop sets it from another thread while Run polls it.
    std::atomic<bool> stop_{false};
    double longestMs_ = 0;
    long answered_ = 0, unanswered_ = 0;
    std::thread thread_;
};

// The import's read, plan and write (the write lock held) timed apart, while a station sends
// readouts to a data server on the same event.
void ImportBesideReadouts(benchmark::State& state, int entries, int races) {
    const std::string file = CsvEntryFile(entries);
    const orv::Clock& clock = orv::SystemClock::Instance();
    double readSeconds = 0, planSeconds = 0, writeSeconds = 0, longestMs = 0;
    long answered = 0, unanswered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = Fresh("beside");
        // Every iteration gets a fresh event with the classes and one runner with card 1001. That
        // runner exists so that the station's readouts refer to a known card.
        orv::TdmData data = orv::TdmData::Open(dir, "", races, clock);
        AddClasses(data);
        orv::RunnerRow card = data.NewRunner();
        card.firstname = "Card";
        card.lastname = "Reader";
        card.chipnr = "1001";
        card.class_ = ClassName(0);
        data.InsertRunner(card);
        orv::test::ServerThread server(dir, orv::test::LoopbackSettings(0, 4));
        // The station connects to the server's actual port before the timer resumes.
        Station station(server.Port());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the station under way
        state.ResumeTiming();
        orv::ImportOptions o;
        o.type = orv::EntryFileType::CsvExcel;
        o.test = false;
        // Only the blank runner row is kept, as the base for the read entries. The insert that
        // NewRunner began is cancelled, so no row is stored.
        const orv::RunnerRow base = data.NewRunner();
        data.CancelRunnerInsert();
        auto t = SteadyClock::now();
        const orv::EntryFile entries = orv::ReadEntryFile(file, o, base, orv::Date{2026, 12, 14});
        readSeconds = SecondsSince(t);
        t = SteadyClock::now();
        const orv::EntryPlan plan = orv::PlanEntries(data, entries, o);
        planSeconds = SecondsSince(t);
        t = SteadyClock::now();
        orv::StoreEntryPlan(data, plan);
        writeSeconds = SecondsSince(t);
        // Paused so that stopping and joining the station is not timed. The station is stopped
        // before its counters are read.
        state.PauseTiming();
        station.Stop();
        longestMs = station.LongestMs();
        answered = station.Answered();
        unanswered = station.Unanswered();
        state.ResumeTiming();
    }
    // The counters show the last iteration. These benchmarks run exactly one iteration.
    state.counters["entries"] = entries;
    state.counters["races"] = races;
    state.counters["read_s"] = readSeconds;
    state.counters["plan_s"] = planSeconds;
    state.counters["write_s"] = writeSeconds;
    state.counters["import_s"] = readSeconds + planSeconds + writeSeconds;
    state.counters["readouts_answered"] = static_cast<double>(answered);
    state.counters["readouts_unanswered"] = static_cast<double>(unanswered);
    state.counters["longest_readout_wait_ms"] = longestMs;
}

// The file of the data server test: 20,000 entries, two races.
void BM_ImportBesideReadouts(benchmark::State& state) { ImportBesideReadouts(state, 20000, 2); }
BENCHMARK(BM_ImportBesideReadouts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The most entries a file may give, five races: 600,000 rows written under the lock.
void BM_LargestImportBesideReadouts(benchmark::State& state) {
    ImportBesideReadouts(state, orv::kMaxEntryRecords, kRaces);
}
// Both import sizes run once each, because every iteration builds a new event and server.
BENCHMARK(BM_LargestImportBesideReadouts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

std::string CompetitorListText() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CompetitorList>\n";
    // About 330 bytes are reserved per competitor, so the text is not grown again and again while
    // being built.
    s.reserve(static_cast<size_t>(kCompetitors) * 330);
    for (int i = 0; i < kCompetitors; ++i) {
        s += "<Competitor><Person><PersonName><Family>";
        // Family i % 20 followed by i % 997 gives 19940 distinct last names, because 20 × 997 =
        // 19940. Entries 0 and 19940 both get "Tamm0", so each name occurs 5 or 6 times among the
        // 100,000.
        s += kFamilies[i % 20];
        s += std::to_string(i % 997);
        s += "</Family><Given>";
        s += kGivens[i % 10];
        s += "</Given></PersonName><PersonId>" + std::to_string(10000 + i) + "</PersonId><BirthDate><Date>19" +
             std::to_string(50 + i % 50) + "-03-04</Date></BirthDate></Person><ClubId>Club " + std::to_string(i % 400) +
             "</ClubId><PreSelectedClass><ClassShortName>" + (i % 2 ? "N21" : "M21") +
             "</ClassShortName></PreSelectedClass><CCard><CCardId>" + std::to_string(3000000 + i) +
             "</CCardId></CCard><Licence><Date>2024-01-01</Date></Licence></Competitor>\n";
    }
    return s + "</CompetitorList>\n";
}

// The list text is built once, and every iteration merges it into a new empty runners database.
// Only the merge is timed.
void BM_MergeCompetitorList(benchmark::State& state) {
    const std::string list = CompetitorListText();
    orv::MergeReport rep;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = Fresh("runners");
        orv::Database db = orv::OpenRunnersDatabase(dir);
        state.ResumeTiming();
        rep = orv::MergeCompetitorList(db, list);
    }
    state.counters["competitors"] = rep.added;
}
BENCHMARK(BM_MergeCompetitorList)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_SearchLastName(benchmark::State& state) {
    // Opens the "runners" folder that BM_MergeCompetitorList filled, which runs first by
    // registration order. Indexes are ensured before timing.
    orv::Database db = orv::OpenRunnersDatabase((Dir().path / "runners").string());
    orv::EnsureRunnersDbSearchIndexes(db);
    int i = 0;
    size_t found = 0;
    for (auto _ : state) {
        // Cycles through the merged last names. For example, i = 21 searches "Saar21".
        const std::string prefix = std::string(kFamilies[i % 20]) + std::to_string(i % 997);
        found = orv::SearchRunnersDb(db, prefix, 50).size();
        ++i;
        benchmark::DoNotOptimize(found);
    }
    // Holds only the last search's count.
    state.counters["rows_found"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchLastName)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the data server's sockets
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
