// Export and analysis commands of the main window.
#include "orvalis/ui/export/export_commands.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>

#include "orvalis/db/event_database.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/export/punch_analysis.h"
#include "orvalis/export/side_exports.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/ui/widgets/busy_cursor.h"
#include "orvalis/ui/export/iof_export_dialog.h"
#include "orvalis/ui/main/main_window.h"
#include "orvalis/ui/main/menu_lookup.h"
#include "orvalis/ui/widgets/select_class_dialog.h"
#include "orvalis/ui/main/setup_dialog.h"
#include "orvalis/ui/main/text_window.h"

namespace orv {
namespace {

// Converts a Qt string list to the std::string vectors that the export functions take.
std::vector<std::string> Std(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

QString EventDir(TfResMain& main) { return QString::fromStdString(main.Paths().eventDir); }

// The class selection dialog; nullopt when cancelled.
std::optional<QStringList> SelectClasses(TfResMain& main) {
    // Returns nullopt on cancel. An accepted dialog can still give an empty list, and each caller
    // decides whether that stops the command.
    TfSelectClass select(*main.Data(), EventDir(main), &main);
    if (!select.Run(true)) return std::nullopt;
    return select.SelectedClasses();
}

void Fail(TfResMain& main, const QString& title, const std::exception& e) {
    QMessageBox::critical(&main, title, QString::fromStdString(e.what()));
}

// The code-page encoding uses eTextCodePage from the program settings. The status bar shows the
// title and the file only after the write succeeded; a throw skips it.
void WriteSide(TfResMain& main, const QString& title, const QString& file, const std::string& text,
               SideFileEncoding encoding) {
    WriteSideExport(file.toStdString(), text, encoding, main.Setup()->Settings().eTextCodePage);
    main.SetStatusMessage(title + ": " + file);
}

}  // namespace

// Each lambda captures main by reference; the actions are parented to main, so they never outlive
// it.
void AddExportMenus(TfResMain& main) {
    QMenu* times = SubMenu(TopMenu(main.menuBar(), "S&ecretariat", "&Results"), "Start times");
    times->addAction("Base file for drawing", &main, [&main] { RunDrawBase(main); });
    times->addAction("Number bibs", &main, [&main] { RunNumberBibs(main); });
    QMenu* orienteering = SubMenu(TopMenu(main.menuBar(), "&Tools", "&Window"), "Orienteering");
    orienteering->addAction("XML IOF ResultList", &main, [&main] { RunIofExport(main); });
    orienteering->addAction("Zarn start", &main, [&main] { RunZarnStart(main); });
    orienteering->addAction("Analyse", &main, [&main] { RunAnalysis(main); });
}

void RunIofExport(TfResMain& main) {
    // Each command does nothing while no event data is open.
    if (!main.Data()) return;
    TfIOFExport dlg(*main.Data(), EventDir(main), &main);
    try {
        // A failure to load the saved values is reported, but the dialog still opens with whatever
        // it holds.
        dlg.LoadValues();
    } catch (const std::exception& e) {
        Fail(main, dlg.windowTitle(), e);
    }
    // Nothing is written when the dialog is cancelled or no class is chosen.
    if (dlg.exec() != QDialog::Accepted || dlg.Classes().isEmpty()) return;
    IofExportOptions o = dlg.Options(main.ActiveDay());
    // The options are completed from both the program settings and the event's own settings before
    // writing.
    TakeSettings(o, main.Setup()->Settings(), EventSettings::Load(main.Paths().eventDir));
    // Only the first space-separated word of the version text is written into the file.
    o.programVersion = TfResMain::VersionText().section(' ', 0, 0).toStdString();
    o.createTime = main.Data()->TimeSource().Now();
    o.onClass = [&main](const std::string& klass) {
        main.SetStatusMessage(QString::fromStdString(klass));
        // Repaints the status bar for each class while excluding user input, so the operator
        // cannot start another command during the write.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        {
            BusyCursor busy;
            WriteIofResultList(*main.Data(), o, dlg.FileName().toStdString());
        }
        QMessageBox::information(&main, dlg.windowTitle(), "File is created!");
    } catch (const std::exception& e) {
        Fail(main, dlg.windowTitle(), e);
    }
}

void RunAnalysis(TfResMain& main) {
    if (!main.Data()) return;
    const std::optional<QStringList> classes = SelectClasses(main);
    // Cancelling or choosing no class stops here, before any analysis runs.
    if (!classes || classes->isEmpty()) return;
    const ProgramSettings& ps = main.Setup()->Settings();
    AnalysisSettings s;
    s.byCourse = ps.rbAnalCourse;
    s.diffSeconds = ps.seAnalDiff;
    s.percent = ps.seAnalPercent;
    s.absDiff = ps.cbAnalAbs;
    std::vector<std::string> lines;
    try {
        BusyCursor busy;
        lines = AnalysePunches(main.Data()->ResultsDb(), Std(*classes), main.ActiveDay(), s,
                               [&main](const std::string& k) { main.SetStatusMessage(QString::fromStdString(k)); });
    } catch (const std::exception& e) {
        Fail(main, "Analyse", e);
        return;
    }
    // An empty result means no runners matched; it is reported in the status bar instead of
    // opening an empty window.
    if (lines.empty()) {
        main.SetStatusMessage("Analyse: no runners ran together");
        return;
    }
    QStringList text;
    for (const std::string& l : lines) text << QString::fromStdString(l);
    main.AddChild(ShowLinesWindow("Analyse", text, &main));
}

void RunDrawBase(TfResMain& main) {
    if (!main.Data()) return;
    // The position of the chosen variant is cast to DrawBaseVariant, so this list's order must
    // follow that enum.
    const QStringList variants{"Number", "Starttime", "Day result", "Finishtime", "Total", "AB+C Final"};
    bool ok = false;
    const QString variant = QInputDialog::getItem(&main, "Base file for drawing", "Variant", variants, 0, false, &ok);
    if (!ok) return;
    const int index = static_cast<int>(variants.indexOf(variant));
    int finalists = 6;
    // Only "AB+C Final" asks for the number of finalists. Cancelling that question keeps 6; " 8 "
    // gives 8, while "0" or "x" stops the command with a warning.
    if (index == 5) {
        const QString q = QInputDialog::getText(&main, "Final", "To final", QLineEdit::Normal, "6", &ok);
        if (ok) {
            bool number = false;
            finalists = q.trimmed().toInt(&number);
            if (!number || finalists < 1) {
                QMessageBox::warning(&main, "Final", "The number of runners per final must be a whole number of at least 1.");
                return;
            }
        }
    }
    const QString file = QFileDialog::getSaveFileName(&main, "Save to file", EventDir(main), "Text files (*.txt)");
    if (file.isEmpty()) return;
    try {
        BusyCursor busy;
        WriteSide(main, "Base file for drawing", file,
                  DrawBaseText(*main.Data(), main.ActiveDay(), static_cast<DrawBaseVariant>(index), finalists),
                  SideFileEncoding::CodePage);
    } catch (const std::exception& e) {
        Fail(main, "Base file for drawing", e);
    }
}

void RunNumberBibs(TfResMain& main) {
    if (!main.Data()) return;
    const std::optional<QStringList> classes = SelectClasses(main);
    if (!classes || classes->isEmpty()) return;
    // The proposed file is eventDir/results/BibExport.csv; the operator may choose any other path.
    const QString proposed = QString::fromStdString(JoinPath(JoinPath(main.Paths().eventDir, "results"), "BibExport.csv"));
    const QString file = QFileDialog::getSaveFileName(&main, "Export to file", proposed, "CSV files (*.csv)");
    if (file.isEmpty()) return;
    try {
        {
            BusyCursor busy;
            WriteSide(main, "Number bibs", file,
                      NumberBibsText(*main.Data(), Std(*classes), main.Days(), main.Setup()->Settings().seStartFracLen),
                      SideFileEncoding::Utf8WithBom);
        }
        QMessageBox::information(&main, "Number bibs", "File is created!");
    } catch (const std::exception& e) {
        Fail(main, "Number bibs", e);
    }
}

void RunZarnStart(TfResMain& main) {
    if (!main.Data()) return;
    const std::optional<QStringList> classes = SelectClasses(main);
    // Only cancelling stops here; an empty class selection still goes on to the identifier
    // question.
    if (!classes) return;
    const QStringList ids{"Number", "ID", "CodeNr"};
    bool ok = false;
    const QString id = QInputDialog::getItem(&main, "Zarn start", "Identifier", ids, 0, false, &ok);
    if (!ok) return;
    const QString file = QFileDialog::getSaveFileName(&main, "Zarn start", EventDir(main), "Text files (*.txt);;All files (*)");
    if (file.isEmpty()) return;
    try {
        BusyCursor busy;
        WriteSide(main, "Zarn start", file,
                  ZarnStartText(*main.Data(), main.ActiveDay(), Std(*classes), static_cast<int>(ids.indexOf(id))),
                  SideFileEncoding::CodePage);
    } catch (const std::exception& e) {
        Fail(main, "Zarn start", e);
    }
}

}  // namespace orv
