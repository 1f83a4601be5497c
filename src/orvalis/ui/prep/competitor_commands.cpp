// Competitor commands of the main window.
#include "orvalis/ui/prep/competitor_commands.h"

#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QToolBar>
#include <QMessageBox>

#include "orvalis/db/event_database.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/list_file.h"
#include "orvalis/prep/rental_chips.h"
#include "orvalis/ui/prep/competitors_window.h"
#include "orvalis/ui/main/main_window.h"
#include "orvalis/ui/main/menu_lookup.h"
#include "orvalis/ui/prep/prep_dialogs.h"
#include "orvalis/ui/prep/runners_db_window.h"
#include "orvalis/ui/widgets/select_class_dialog.h"
#include "orvalis/ui/main/setup_dialog.h"
#include "orvalis/ui/main/text_window.h"

namespace orv {

namespace {

// Any failure to read the list file, a missing file included, gives an empty list rather than an
// error.
QStringList ListLines(const QString& path) {
    QStringList out;
    try {
        for (const std::string& l : LoadListFile(path.toStdString()).lines) out << QString::fromStdString(l);
    } catch (const std::exception&) {
        // No numbers list: the chooser says so.
    }
    return out;
}

}  // namespace

CompetitorCommands::CompetitorCommands(TfResMain& main) : QObject(&main), main_(main) {
    QMenuBar* bar = main.menuBar();
    // The Secretariat menu is reused when it exists; when it is created it is placed before the
    // Results menu.
    QMenu* secretariat = TopMenu(bar, "S&ecretariat", "&Results");
    auto* competitors = new QAction("&Competitors", this);
    competitors->setShortcut(QKeySequence(Qt::Key_F4));
    connect(competitors, &QAction::triggered, this, &CompetitorCommands::ShowCompetitors);
    // Inserting before the first action puts Competitors at the top; on an empty menu value(0) is
    // null and the action is appended.
    secretariat->insertAction(secretariat->actions().value(0), competitors);
    QMenu* starts = SubMenu(secretariat, "Start times");
    starts->addAction("Numbers file", this, &CompetitorCommands::NumbersFile);
    QMenu* numbers = starts->addMenu("Assign Numbers");
    const std::pair<const char*, NumberOrder> orders[] = {{"Class", NumberOrder::Class},
                                                          {"Course", NumberOrder::Course},
                                                          {"Club", NumberOrder::Club},
                                                          {"Name", NumberOrder::Name},
                                                          {"Group", NumberOrder::Group}};
    for (const auto& [name, order] : orders) {
        // Each entry gets its own copy of the order, captured by value in its lambda.
        const NumberOrder o = order;
        numbers->addAction(name, this, [this, o] { AssignNumbers(o); });
    }
    QAction* chips = starts->addAction("Assign Chips", this, &CompetitorCommands::AssignChips);
    chips->setStatusTip("Assign chips from file");
    QMenu* dbs = SubMenu(TopMenu(bar, "&Tools"), "Databases");
    dbs->addAction("Runners DB", this, &CompetitorCommands::ShowRunnersDb);
    // The same QAction goes on the menu and the tool bar, so F4 and both entries run one handler.
    // It is placed before the second-to-last action of the tbMain bar; with fewer than two actions
    // value() yields null and it is appended.
    for (QToolBar* tb : main.findChildren<QToolBar*>())
        if (tb->objectName() == "tbMain") tb->insertAction(tb->actions().value(tb->actions().size() - 2), competitors);
}

QString CompetitorCommands::EventFile(const char* name) const {
    // Builds a path inside the current event directory.
    return QString::fromStdString(JoinPath(main_.Paths().eventDir, name));
}

void CompetitorCommands::ShowCompetitors() {
    TdmData* data = main_.Data();
    if (!data) return;
    CompetitorsContext ctx{QString::fromStdString(main_.Paths().eventDir),
                           QString::fromStdString(main_.Paths().programDir), main_.Setup()->Settings()};
    auto* w = new TfCompetitors(*data, std::move(ctx), data->TimeSource());
    main_.AddChild(w);
    // Emitted after AddChild, so receivers get a window already placed in the work area.
    emit CompetitorsOpened(w);
}

void CompetitorCommands::ShowRunnersDb() {
    TdmData* data = main_.Data();
    if (!data) return;
    OnlineSource online{QString::fromStdString(main_.Setup()->Settings().eOnlineService),
                        QString::fromStdString(JoinPath(main_.Paths().tempDir, "eolrunners.xml")),
                        QString::fromStdString(JoinPath(main_.Paths().eventDir, kSetupFileName))};
    // The runners database window runs modally inside this block; errors while opening or browsing
    // it end up in the box below.
    try {
        TfRunnersDb dlg(data->RunnersDb(), online, &main_);
        dlg.Browse();
    } catch (const std::exception& e) {
        QMessageBox::critical(&main_, "Archive", QString::fromUtf8(e.what()));
    }
}

void CompetitorCommands::NumbersFile() {
    TdmData* data = main_.Data();
    if (!data) return;
    const QString path = EventFile(kNumbersFileName);
    // A range is asked for and a fresh list written only when no numbers file exists yet; an
    // existing file is opened as it is.
    if (!QFile::exists(path)) {
        const auto from = TfEnterNumber::Ask(&main_, "Numbers", "From :", 1, 9999, 1);
        if (!from) return;
        // The upper bound cannot go below the first number and defaults to room for every runner
        // plus ten: 120 runners starting from 1 propose 131.
        const auto to = TfEnterNumber::Ask(&main_, "Numbers", "To :", *from, 99999, data->RunnerCount() + *from + 10);
        if (!to) return;
        try {
            SaveListFile(path.toStdString(), MakeNumbersList(*from, *to));
        } catch (const std::exception& e) {
            QMessageBox::critical(&main_, "Numbers", QString::fromUtf8(e.what()));
            return;
        }
    }
    // The window has no owner yet, so it must be deleted by hand when loading fails.
    auto* w = new TfMDItekst;
    try {
        w->LoadFile(path);
    } catch (const std::exception& e) {
        delete w;
        QMessageBox::critical(&main_, "Numbers", QString::fromUtf8(e.what()));
        return;
    }
    main_.AddChild(w);
}

void CompetitorCommands::AssignNumbers(NumberOrder order) {
    TdmData* data = main_.Data();
    if (!data) return;
    const QString path = EventFile(kNumbersFileName);
    auto askLine = [&](const QString& label) -> std::optional<int> {
        // The chooser re-reads the numbers file at each question, so it shows the list as last
        // saved.
        TfSelectNumber dlg(label, ListLines(path), &main_);
        if (dlg.exec() != QDialog::Accepted) return std::nullopt;
        return dlg.Number();
    };
    std::vector<std::string> classes;
    int first = 1;
    if (order == NumberOrder::Class) {
        // Class order: the classes are chosen first and the starting line is asked for the first
        // chosen class; later classes are asked through the callback.
        TfSelectClass select(*data, QString::fromStdString(main_.Paths().eventDir), &main_);
        if (!select.Run(true) || select.SelectedClasses().isEmpty()) return;
        for (const QString& c : select.SelectedClasses()) classes.push_back(c.toStdString());
        const auto n = askLine("Class=" + select.SelectedClasses().first());
        if (!n) return;
        first = *n;
    } else if (order != NumberOrder::Course) {
        const auto n = askLine("First nr");
        if (!n) return;
        first = *n;
    }
    try {
        ListFile list;
        if (QFile::exists(path)) list = LoadListFile(path.toStdString());
        // Later classes and each course are asked for with the list as it stands then.
        const NumbersOutcome out = orv::AssignNumbers(*data, list, order, first, classes, [&](const std::string& label) {
            // The list is saved before each question because askLine reads the file, not the
            // in-memory list.
            SaveListFile(path.toStdString(), list);
            return askLine(QString::fromStdString(label));
        });
        // The final save happens only when the file exists; with no numbers file and no callback
        // question nothing is written.
        if (QFile::exists(path)) SaveListFile(path.toStdString(), list);
        // An error text from the assignment is shown, but the count of assigned numbers still goes
        // to the status bar.
        if (!out.error.empty()) QMessageBox::critical(&main_, "Numbers", QString::fromStdString(out.error));
        main_.SetStatusMessage(QString("Assigned: %1").arg(out.assigned));
    } catch (const std::exception& e) {
        QMessageBox::critical(&main_, "Numbers", QString::fromUtf8(e.what()));
    }
}

void CompetitorCommands::AssignChips() {
    TdmData* data = main_.Data();
    if (!data) return;
    // The file dialog opens in the event directory; cancelling it does nothing.
    const QString path =
        QFileDialog::getOpenFileName(&main_, "File with chips numbers", QString::fromStdString(main_.Paths().eventDir));
    if (path.isEmpty()) return;
    try {
        const ChipsOutcome out = AssignRentalChipsFromFile(*data, path.toStdString());
        QMessageBox::information(&main_, "Assign Chips", QString::fromStdString(ChipsMessage(out)));
    } catch (const std::exception& e) {
        QMessageBox::critical(&main_, "Assign Chips", QString::fromUtf8(e.what()));
    }
}

}  // namespace orv
