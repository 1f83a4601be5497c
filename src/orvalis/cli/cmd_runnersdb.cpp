// orvalis-cli runnersdb: fill the runners database "runners.abs" of the program directory
// from a competitor list file or the federation's service, and search it by last name.
#include <QCoreApplication>
#include <QDir>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "orvalis/cli/cli_command.h"
#include "orvalis/db/event_database.h"
#include "orvalis/prep/runners_db.h"
#include "orvalis/prep/qt/competitor_download.h"
#include "orvalis/shell/program_dir.h"

namespace orv::cli {

namespace {

void PrintMerge(const MergeReport& r) {
    std::cout << "Import OK: " << r.competitors << " competitors, " << r.added << " added, " << r.updated
              << " updated, " << r.skipped << " skipped\n";
}

// QCoreApplication must outlive the download. One is created only when none exists, and it is
// destroyed when app leaves scope at return.
int Fetch(Database& db, const std::string& programDir, const std::string& url) {
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) {
        // The argc and argv given to QCoreApplication must stay valid for the application's whole
        // life, so they are static.
        static int argc = 1;
        static char name[] = "orvalis-cli";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The list is downloaded to temp/eolrunners.xml under the program directory, then imported
    // from that file just as "import" would.
    const std::string listFile = JoinPath(JoinPath(programDir, "temp"), "eolrunners.xml");
    const DownloadOutcome out =
        DownloadCompetitorList(QUrl(QString::fromStdString(url)), QString::fromStdString(listFile));
    // The download's log lines are printed before any failure is thrown.
    for (const QString& l : out.log) std::cout << l.toStdString() << "\n";
    // A failed download with no error text gets the fixed message instead.
    if (!out.ok) throw std::runtime_error(out.error.isEmpty() ? "the service named no list" : out.error.toStdString());
    PrintMerge(ImportCompetitorListFile(db, listFile));
    return 0;
}

}  // namespace

// There are two positionals, the action and its argument. Every action works on the program
// directory's runners database, not on an event.
int RunRunnersDb(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--program-dir", "--limit"}, {});
    if (a.positional.size() != 2) throw UsageError{"runnersdb needs import FILE, fetch URL or search TEXT"};
    const std::string& what = a.positional[0];
    const std::string programDir = OpenProgramDir(a.Value("--program-dir"));
    // The database is opened before the action is checked, so an unknown action still opens it
    // first.
    Database db = OpenRunnersDatabase(programDir);
    if (what == "import") {
        PrintMerge(ImportCompetitorListFile(db, a.positional[1]));
        return 0;
    }
    if (what == "fetch") {
        std::string url = a.positional[1];
        // A URL without "?ask=" is turned into a list request with CompetitorListRequest. A URL
        // that already contains it is used as typed.
        if (url.find("?ask=") == std::string::npos) url = CompetitorListRequest(QString::fromStdString(url)).toString().toStdString();
        return Fetch(db, programDir, url);
    }
    if (what == "search") {
        // At most --limit rows are returned: 50 by default, within 1..100000.
        const auto rows = SearchRunnersDb(db, a.positional[1], static_cast<size_t>(a.Number("--limit", 50, 1, 100000)));
        for (const RunnerdbRow& r : rows)
            std::cout << r.codenr << ";" << r.firstname << ";" << r.lastname << ";" << r.club << ";" << r.class_ << ";"
                      << r.chipnr << "\n";
        // "End of table" is printed only when nothing matched.
        if (rows.empty()) std::cout << "End of table\n";
        return 0;
    }
    throw UsageError{"runnersdb needs import, fetch or search"};
}

}  // namespace orv::cli
