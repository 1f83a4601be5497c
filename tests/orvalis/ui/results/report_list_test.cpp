// The report dialog: defaults of a fresh event, the settings file round trip, garbage in it,
// entry editing, reordering (refused for start lists), column selection files and their
// version rule, and OK.
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <set>

#include "common/ini_file.h"
#include "orvalis/results/default_columns.h"
#include "orvalis/ui/results/report_list.h"

using namespace orv;

// Each test makes a fresh temporary folder, and the dialog keeps its settings file
// reportform0_1.ini there, so no test sees another test's saved settings.
class ReportListTest : public QObject {
    Q_OBJECT

    static TfReportList* Make(const QTemporaryDir& dir, const QString& kind, TfReportList::WriteReport write = {}) {
        // The dialog is created without a parent and handed back raw; every caller wraps it in a
        // unique_ptr.
        auto* d = new TfReportList(kind, dir.path().toStdString(), 1, 2, {}, std::move(write));
        d->SetQuiet(true);
        return d;
    }

private slots:
    void freshEventShowsTheCommandLineColumnsTicked() {
        QTemporaryDir dir;
        std::unique_ptr<TfReportList> results(Make(dir, "Results"));
        const auto entries = results->Entries();
        // The results kind offers 21 entries, while the start kind below offers 13.
        QCOMPARE(entries.size(), size_t{21});
        QCOMPARE(QString::fromStdString(entries[2].text), QString("Name/25"));
        // On a fresh event only these six ids are ticked; the loop also checks that each entry's
        // id equals its position, so the default order is the identity order.
        const std::set<int> ticked{kColPos, kColNr, kColName, kColClub, kColResult, kColBehind};
        for (size_t i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i].ticked, ticked.count(static_cast<int>(i)) > 0);
            QCOMPARE(entries[i].id, static_cast<int>(i));
        }
        // isVisibleTo measures visibility relative to the dialog, so these checks work without
        // showing it.
        QVERIFY(results->ResultTabs().isVisibleTo(results.get()));
        QVERIFY(!results->StartPanel().isVisibleTo(results.get()));
        std::unique_ptr<TfReportList> start(Make(dir, "Start"));
        QCOMPARE(start->Entries().size(), size_t{13});
        QVERIFY(start->Entries()[kStStartTime].ticked);
        QVERIFY(!start->Entries()[kStClass].ticked);
        QVERIFY(start->StartPanel().isVisibleTo(start.get()));
    }

    void aListWithoutColumnsIsRefusedAndNeverSaved() {
        QTemporaryDir dir;
        int calls = 0;
        {
            std::unique_ptr<TfReportList> d(Make(dir, "Results", [&](const ReportRequest&) {
                ++calls;
                return std::string("/x/result.htm");
            }));
            // Club is unticked while other columns stay ticked; rejecting still saves, because
            // closing writes the settings.
            d->FieldList().item(kColClub)->setCheckState(Qt::Unchecked);
            d->done(QDialog::Rejected);  // a choice with ticks is kept
        }
        // A second dialog on the same folder reads the choice saved by the first.
        std::unique_ptr<TfReportList> d(Make(dir, "Results", [&](const ReportRequest&) {
            ++calls;
            return std::string("/x/result.htm");
        }));
        QVERIFY(!d->Entries()[kColClub].ticked);
        // Classes are set so the refusal below comes from the empty column list and not from
        // missing classes.
        d->SetClasses({"H21"});
        d->SelectAll(false);
        // With every column unticked, OK calls no writer, sets an error and leaves the dialog not
        // accepted.
        d->Ok();
        QCOMPARE(calls, 0);
        QVERIFY(d->LastError().contains("No column is ticked"));
        QVERIFY(d->result() != QDialog::Accepted);
        d->done(QDialog::Rejected);
        // The saved list is the one with ticks: a later list (window or command line) keeps its columns.
        const auto saved = ReadSavedColumns(IniFile::Load(d->SettingsPath()), "Results", kResultColumnCount);
        QVERIFY(saved.has_value());
        // These are the six default columns less Club, which the first dialog unticked.
        QCOMPARE(QString::fromStdString(TickedColumnNames(*saved)), QString("Pos., Nr, Name, Result, -time"));
    }

    void aSavedListWithoutTicksOpensWithTheDefaultColumns() {
        QTemporaryDir dir;
        // As an older version saved it after OK with nothing ticked; one entry renamed.
        std::ofstream ini(dir.filePath("reportform0_1.ini").toStdString());
        ini << "[Results]\nn=21\n";
        // Entries are written as text/width with no tick keys, so nothing in this file is ticked;
        // entry 3 is renamed Nimi/30.
        for (int i = 1; i <= 21; ++i) ini << i << "=" << (i == 3 ? "Nimi/30" : "Col" + std::to_string(i) + "/5") << "\n";
        ini.close();
        // With no tick in the saved list, the default ticks come back while the saved entry texts
        // are kept.
        std::unique_ptr<TfReportList> d(Make(dir, "Results"));
        const auto e = d->Entries();
        QCOMPARE(QString::fromStdString(e[kColName].text), QString("Nimi/30"));
        QVERIFY(e[kColName].ticked);
        QVERIFY(e[kColResult].ticked);
        QVERIFY(!e[kColSplits].ticked);
    }

    void settingsRoundTrip() {
        QTemporaryDir dir;
        {
            std::unique_ptr<TfReportList> d(Make(dir, "Results"));
            // The text prompt is answered with "Club" at once, so editing needs no user.
            d->SetAskText([](const QString&) { return std::optional<QString>("Club"); });
            d->FieldList().item(3)->setCheckState(Qt::Checked);
            // The edited entry comes back as "Club/1" after reload.
            d->EditEntry(3);
            // The drop exchanges the two positions: entry id 3 ends at position 0 and Pos., id 0,
            // ends at position 3, as the checks after reload show.
            QVERIFY(d->DropEntry(3, 0));
            d->Limit().setChecked(true);
            d->FirstResults().setText("10");
            d->SubResult().setChecked(true);
            d->SubResultId().setText("3");
            d->PageBreak().setChecked(true);
            d->ResultsBy().SetItemIndex(1);
            d->AllResults().setChecked(true);
            d->done(QDialog::Rejected);  // closing writes the settings
        }
        QVERIFY(QFile::exists(dir.filePath("reportform0_1.ini")));
        std::unique_ptr<TfReportList> d(Make(dir, "Results"));
        const auto e = d->Entries();
        // The edited text, its tick and its id all moved to position 0 together.
        QCOMPARE(QString::fromStdString(e[0].text), QString("Club/1"));
        QVERIFY(e[0].ticked);  // the tick travels with the entry
        QCOMPARE(e[0].id, 3);
        QCOMPARE(QString::fromStdString(e[3].text), QString("Pos./5"));
        QCOMPARE(e[3].id, 0);
        const ReportFormOptions o = d->Options();
        QVERIFY(o.limit && o.subResults && o.pageBreak && o.all);
        QCOMPARE(QString::fromStdString(o.top), QString("10"));
        QCOMPARE(QString::fromStdString(o.subId), QString("3"));
        QCOMPARE(o.resultsBy, 1);
        // The start kind's list is its own section.
        std::unique_ptr<TfReportList> start(Make(dir, "Start"));
        QCOMPARE(start->Entries().size(), size_t{13});
    }

    void garbageInTheSettingsFileFallsBack() {
        QTemporaryDir dir;
        // The file has two Results sections and holds a huge count, a width that is not a number,
        // a negative identity, a repeated identity and unreadable options.
        std::ofstream(dir.filePath("reportform0_1.ini").toStdString())
            << "[Results]\nn=99999\n1=Name/abc\n1chk=1\n1nr=2\n2=Club/7\n2nr=-5\n3=Nr/4\n3nr=2\n4=Pos./5\n4nr=0\n"
               "[Results]\nTop=xyz\nResultsBy=7\nSubID=\n[Start]\nTimeFormat=9\n";
        std::unique_ptr<TfReportList> d(Make(dir, "Results"));
        const auto e = d->Entries();
        // Identity -5 and a repeated identity are dropped; the columns the file lacks follow.
        QCOMPARE(e.size(), size_t{21});
        QCOMPARE(QString::fromStdString(e[0].text), QString("Name/abc"));
        QVERIFY(e[0].ticked);
        QCOMPARE(ColumnsOfEntries(e)[0].width, 0);  // a width that is not a number becomes 0
        // Worked through: entry 1 has id 2, entry 2 (id -5) and entry 3 (id 2 again) are dropped,
        // entry 4 has id 0; so positions 0 and 1 hold ids 2 and 0, and the missing id 1 is
        // appended next, unticked.
        QCOMPARE(e[1].id, 0);
        QCOMPARE(e[2].id, 1);
        QVERIFY(!e[2].ticked);
        // Top "xyz", ResultsBy 7 and an empty SubID all come back as 0, and TimeFormat 9 from the
        // Start section also becomes 0.
        const ReportFormOptions o = d->Options();
        QCOMPARE(QString::fromStdString(o.top), QString("0"));
        QCOMPARE(o.resultsBy, 0);
        QCOMPARE(QString::fromStdString(o.subId), QString("0"));
        QCOMPARE(o.timeFormat, 0);
    }

    void startListsCannotBeReordered() {
        QTemporaryDir dir;
        std::unique_ptr<TfReportList> d(Make(dir, "Start"));
        const auto before = d->Entries();
        // Dropping is refused for a start list and the entries stay exactly as before.
        QVERIFY(!d->DropEntry(0, 2));
        QVERIFY(d->Entries() == before);
    }

    void selectionFilesCarryTheVersion() {
        QTemporaryDir dir;
        const QString file = dir.filePath("mine.rptcfg");
        {
            std::unique_ptr<TfReportList> d(Make(dir, "Results"));
            d->SelectAll(true);
            d->SaveSelection(file);
        }
        const IniFile saved = IniFile::Load(file.toStdString());
        // The section name joins the kind with the version, here Results0_1.
        QVERIFY(saved.HasSection("Results0_1"));
        std::unique_ptr<TfReportList> d(Make(dir, "Results"));
        // A new dialog takes the saved selection in which every column was ticked.
        QVERIFY(d->LoadSelection(file));
        QVERIFY(d->Entries()[5].ticked);
        // The same selection written by another version is not taken.
        std::ofstream(file.toStdString()) << "[Results1_23]\nn=1\n1=Name/30\n1chk=1\n1nr=2\n";
        QVERIFY(!d->LoadSelection(file));
        // The error names the section that was looked for, and the list still has its 21 entries.
        QVERIFY(d->LastError().contains("Results0_1"));
        QCOMPARE(d->Entries().size(), size_t{21});
    }

    void okNeedsClassesAndWritesTheList() {
        QTemporaryDir dir;
        ReportRequest seen;
        int calls = 0;
        std::unique_ptr<TfReportList> d(Make(dir, "Results", [&](const ReportRequest& r) {
            seen = r;
            ++calls;
            return std::string("/x/result.htm");
        }));
        // With no classes chosen, OK never reaches the writer.
        d->Ok();
        QCOMPARE(calls, 0);
        d->SetClasses({"H21", "D21"});
        // The results kind index and the price-list tick reach the writer as resultsKind and
        // prizes.
        d->ResultsKind().SetItemIndex(1);
        d->OnlyPriceList().setChecked(true);
        d->Ok();
        QCOMPARE(calls, 1);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The written file is the path the writer returned.
        QCOMPARE(d->WrittenFile(), QString("/x/result.htm"));
        QCOMPARE(seen.classes, (std::vector<std::string>{"H21", "D21"}));
        QCOMPARE(seen.resultsKind, 1);
        QVERIFY(seen.prizes);
        // The day is the 1 given to every dialog in Make.
        QCOMPARE(seen.day, 1);
    }

    void aFailedWriteKeepsTheDialogOpen() {
        QTemporaryDir dir;
        // The writer throws, and the dialog turns the exception text into its last error instead
        // of recording a written file.
        std::unique_ptr<TfReportList> d(Make(dir, "Start", [](const ReportRequest&) -> std::string {
            throw std::runtime_error("Header template missing");
        }));
        d->SetClasses({"H21"});
        d->Ok();
        QVERIFY(d->LastError().contains("Header template"));
        QVERIFY(d->WrittenFile().isEmpty());
    }
};

QTEST_MAIN(ReportListTest)
#include "report_list_test.moc"
