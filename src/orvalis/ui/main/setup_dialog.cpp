// Program settings dialog: pages, controls named by their keys, model <-> controls.
#include "orvalis/ui/main/setup_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "orvalis/ui/widgets/radio_group.h"
#include "orvalis/ui/widgets/value_list_editor.h"

namespace orv {
namespace {

// With a null hint the control's tooltip and status tip stay unchanged.
void Hint(QWidget* w, const char* hint) {
    if (!hint) return;
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// The object name is the setting key. ToControls and FromControls find the spin box by that name
// with findChild, so a misspelt name leaves the key without a control. min and max bound the
// value, e.g. 0 to 2 fraction digits.
QSpinBox* Spin(QWidget* page, QFormLayout* form, const char* name, const char* caption, int min, int max,
               const char* hint = nullptr) {
    auto* s = new QSpinBox(page);
    s->setObjectName(name);
    s->setRange(min, max);
    Hint(s, hint);
    form->addRow(caption, s);
    return s;
}

QLineEdit* Edit(QWidget* page, QFormLayout* form, const char* name, const char* caption, const char* hint = nullptr) {
    auto* e = new QLineEdit(page);
    e->setObjectName(name);
    Hint(e, hint);
    form->addRow(caption, e);
    return e;
}

// The caption is the check box's own text, so the form row has no separate label.
QCheckBox* Check(QWidget* page, QFormLayout* form, const char* name, const char* caption, const char* hint = nullptr) {
    auto* c = new QCheckBox(caption, page);
    c->setObjectName(name);
    Hint(c, hint);
    form->addRow(c);
    return c;
}

}  // namespace

// Every page is built before Load runs. The key-driven loading looks up each named control and,
// for bool and text keys, uses the result without a null check.
TfSetup::TfSetup(QString eventDir, QString programDir, QWidget* parent)
    : QDialog(parent), eventDir_(std::move(eventDir)), programDir_(std::move(programDir)) {
    setObjectName("fSetup");
    setWindowTitle("Program setup");
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    // Upper bound for spin boxes that have no natural limit, such as intervals and penalty
    // seconds.
    constexpr int kBig = 99999;

    // "Setup"
    auto* setup = new QWidget;
    tabs->addTab(setup, "Setup");
    auto* setupCols = new QHBoxLayout(setup);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    setupCols->addLayout(left);
    setupCols->addSpacing(24);
    setupCols->addLayout(right);
    Spin(setup, left, "seTimeFracLen", "Time (result) ", 0, 2, "Time fraction length");
    Spin(setup, left, "seSplitFracLen", "Splits", 0, 2);
    Spin(setup, left, "seStartFracLen", "Startime", 0, 2, "Starttime fraction length (in Results list)");
    Edit(setup, left, "leVacantName", "Vacant name");
    // Kept as a member because its choices are rebuilt from the country list editor and read back
    // in FromControls.
    cbDefCountry_ = new QComboBox(setup);
    cbDefCountry_->setObjectName("cbDefCountry");
    left->addRow("Country", cbDefCountry_);
    Edit(setup, left, "leVacantGrp", "Group", "Vacant group");
    Edit(setup, left, "leDefGroup", "Group", "Default group");
    Spin(setup, left, "seDefInterval", "StartInterval", 0, kBig, "Default start interval");
    Edit(setup, left, "eDefStartOrder", "StartOrder");
    Check(setup, right, "cbSI_FinishTime", "No Finish punch", "Finis time is taken by external timing");
    Check(setup, right, "cbSI_CheckCourse", "Check Course");
    Check(setup, right, "cbSI_StartPunch", "Start punch", "Use start punch for start time");
    Spin(setup, right, "se_SIPenaltySec", "Penalty seconds for MC", 0, kBig, "Penalty seconds");
    Spin(setup, right, "sePenaltyProcent", "% correct controls", 0, 100,
         "Use penalty seconds, if runner have at least  % correct controls");
    auto* rankRow = new QHBoxLayout;
    auto* rank = new QLineEdit(setup);
    rank->setObjectName("eRankClassListFile");
    auto* rankBtn = new QPushButton("...", setup);
    rankBtn->setMaximumWidth(30);
    // ChooseFile finds the edit by object name, so the name here must match the one set on the
    // line edit.
    connect(rankBtn, &QPushButton::clicked, this,
            [this] { ChooseFile("eRankClassListFile", "Text files (*.txt);;All files (*)", "txt"); });
    rankRow->addWidget(rank);
    rankRow->addWidget(rankBtn);
    right->addRow("Ranking Class lists", rankRow);

    // "Server"
    auto* server = new QWidget;
    tabs->addTab(server, "Server");
    auto* sf = new QFormLayout(server);
    Spin(server, sf, "seServerDataIn", "Server PORT", 1024, 9999);
    Check(server, sf, "cbSendToClient", "Send To Clients (push)");
    Spin(server, sf, "seMaxConnections", "Max connections", 1, 100);
    Check(server, sf, "cbSendToServer", "Forward to server")->setEnabled(false);
    Edit(server, sf, "eServerAddressPort", "Server address:port")->setEnabled(false);
    Spin(server, sf, "seWebServicePort", "WebService port", 1025, 9999);
    Spin(server, sf, "seServerLockWait", "Busy database wait (s)", 1, 3600);
    Spin(server, sf, "seServerIntroTimeout", "Introduction timeout (s)", 1, 3600);
    Spin(server, sf, "seServerLogSizeMB", "Log file size (MB)", 1, 100000);
    Edit(server, sf, "eServerAllowed", "Allowed clients",
         "Client addresses or subnets (192.168.1.0/24) separated by commas; empty: everyone");

    // "Lists"
    auto* lists = new QWidget;
    tabs->addTab(lists, "Lists");
    auto* ll = new QHBoxLayout(lists);
    auto* countryBox = new QGroupBox("Country", lists);
    auto* clubBox = new QGroupBox("Clubs", lists);
    // The two list editors load and save whole lists through SetList and List, not through the key
    // tables.
    vleCountrys_ = new ValueListEditor("Ctry", "Country", countryBox);
    vleCountrys_->setObjectName("vleCountrys");
    vleClubs_ = new ValueListEditor("Club", "Club name", clubBox);
    vleClubs_->setObjectName("vleClubs");
    (new QVBoxLayout(countryBox))->addWidget(vleCountrys_);
    (new QVBoxLayout(clubBox))->addWidget(vleClubs_);
    ll->addWidget(countryBox);
    ll->addWidget(clubBox);
    // When the country editor emits Left, the default-country combo is rebuilt from the codes now
    // in the editor.
    connect(vleCountrys_, &ValueListEditor::Left, this, &TfSetup::RebuildCountryChoices);

    // "Reports, results"
    auto* reports = new QWidget;
    tabs->addTab(reports, "Reports, results");
    auto* rf = new QFormLayout(reports);
    auto* headRow = new QHBoxLayout;
    auto* head = new QLineEdit(reports);
    head->setObjectName("eResultHeader");
    auto* headBtn = new QPushButton("...", reports);
    headBtn->setMaximumWidth(30);
    connect(headBtn, &QPushButton::clicked, this,
            [this] { ChooseFile("eResultHeader", "HTML files (*.htm)", "htm"); });
    headRow->addWidget(head);
    headRow->addWidget(headBtn);
    rf->addRow("Results header", headRow);
    Check(reports, rf, "cbResInTable", "Results in Table", "Results in HTML-Table or as plain text");
    Check(reports, rf, "cbNoMinutClass", "Hide Class name in Minute startlist");
    Check(reports, rf, "cbNoTotal", "No total ", "Hide column in HTML index page");
    Check(reports, rf, "cbSplits", "Splittimes (web HTML)", "Create splittimes in WEB report");
    Check(reports, rf, "cbControlNames", "Control names", "Show control names in splits results");
    Check(reports, rf, "cbSplitPosLen", "Position length 2", "Splits position length (2 or 3 char)");

    // "Translations"
    auto* trans = new QWidget;
    tabs->addTab(trans, "Translations");
    auto* tl = new QHBoxLayout(trans);
    auto* tf = new QFormLayout;
    tl->addLayout(tf);
    Edit(trans, tf, "eTransToStart", "To start:");
    Edit(trans, tf, "eTransOOB", "OOB:");
    Edit(trans, tf, "eTransDNF", "DNF:");
    Edit(trans, tf, "eTransMP", "MP:");
    Edit(trans, tf, "eTransOT", "OT:");
    Edit(trans, tf, "eTransDQ", "DQ:");
    Edit(trans, tf, "eTransDNS", "DNS:");
    Edit(trans, tf, "eTransClimb", "Climb");
    auto* headers = new QGroupBox("Headers", trans);
    auto* hf = new QFormLayout(headers);
    Edit(headers, hf, "eTransTotal", "Total");
    Edit(headers, hf, "eTransDayResult", "Race result");
    Edit(headers, hf, "eTransIndex", "Index");
    Edit(headers, hf, "eTransSplits", "Splits");
    Edit(headers, hf, "eTransResults", "Results");
    tl->addWidget(headers, 0, Qt::AlignTop);

    // "Special"
    auto* special = new QWidget;
    tabs->addTab(special, "Special");
    auto* spl = new QHBoxLayout(special);
    auto* anal = new QGroupBox("O-Analyse", special);
    auto* af = new QFormLayout(anal);
    auto* byClass = new QRadioButton("Class", anal);
    byClass->setObjectName("rbAnalClass");
    auto* byCourse = new QRadioButton("Course", anal);
    byCourse->setObjectName("rbAnalCourse");
    af->addRow(byClass);
    af->addRow(byCourse);
    Spin(anal, af, "seAnalDiff", "Diff (seconds)", 0, kBig);
    Spin(anal, af, "seAnalPercent", "Percent", 0, 100);
    Check(anal, af, "cbAnalAbs", "abs diff", "Absolute difference");
    spl->addWidget(anal, 0, Qt::AlignTop);
    auto* manager = new QGroupBox("for Event Manager", special);
    auto* mf = new QFormLayout(manager);
    Check(manager, mf, "cbRunnerDetails", "Generate Runners detail");
    // The page-ID radio group is the one control not covered by the key tables. ToControls and
    // FromControls handle it by item index.
    auto* pageId = new RadioGroup("Runner page ID", {"Number", "CodeNR", "CodeStr"}, manager);
    pageId->setObjectName("rgRunnerPageID");
    mf->addRow(pageId);
    spl->addWidget(manager, 0, Qt::AlignTop);
    spl->addStretch();

    // "Files"
    auto* files = new QWidget;
    tabs->addTab(files, "Files");
    auto* ff = new QFormLayout(files);
    Edit(files, ff, "eTextCodePage", "Text file code page",
         "Code page of 8-bit text files (e.g. CP1257 Baltic, CP1252 Western); UTF-8 files are recognised by themselves");
    Edit(files, ff, "eOnlineService", "Competitor list service", "Address of the federation's competitor list service");

    // Only OK is offered. Closing by Escape or the window's close box also ends in done, which
    // saves.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(760, 480);

    // Load runs last, after every named control exists. An exception from it propagates out of the
    // constructor.
    Load();
}

// Replaces the whole model from the event and program directories, then pushes it into the
// controls.
void TfSetup::Load() {
    settings_ = ProgramSettings::Load(eventDir_.toStdString(), programDir_.toStdString());
    ToControls();
}

// Controls go into the model, then the model goes to disk. SettingsChanged is emitted only when
// Save did not throw.
void TfSetup::Save() {
    FromControls();
    settings_.Save(eventDir_.toStdString(), programDir_.toStdString());
    emit SettingsChanged();
}

// Keeps the selection by text. If "LTU" was selected and is still in the list, it stays selected.
// If it was removed, findText gives -1, the combo shows nothing, and FromControls then keeps the
// previously saved code.
void TfSetup::RebuildCountryChoices() {
    const QString current = cbDefCountry_->currentText();
    cbDefCountry_->clear();
    for (const auto& [code, name] : vleCountrys_->List()) cbDefCountry_->addItem(QString::fromStdString(code));
    cbDefCountry_->setCurrentIndex(cbDefCountry_->findText(current));
}

// For int keys a missing spin box is skipped. For bool and text keys the control is required,
// because the findChild result is used directly.
void TfSetup::ToControls() {
    // Every plain key is a spin box, check box or edit of its own name; the radio group below is the one exception.
    for (const IntSettingKey& k : IntSettingKeys())
        if (auto* spin = findChild<QSpinBox*>(k.key)) spin->setValue(settings_.*k.field);
    // QAbstractButton covers both check boxes and radio buttons, so either can carry a bool key.
    for (const BoolSettingKey& k : BoolSettingKeys()) findChild<QAbstractButton*>(k.key)->setChecked(settings_.*k.field);
    for (const TextSettingKey& k : TextSettingKeys())
        findChild<QLineEdit*>(k.key)->setText(QString::fromStdString(settings_.*k.field));
    findChild<RadioGroup*>("rgRunnerPageID")->SetItemIndex(settings_.rgRunnerPageID);
    vleCountrys_->SetList(settings_.vleCountrys);
    vleClubs_->SetList(settings_.vleClubs);
    cbDefCountry_->clear();
    // At load time the choices come from the model's CountryChoices. After editing they come from
    // the list editor.
    for (const std::string& code : settings_.CountryChoices()) cbDefCountry_->addItem(QString::fromStdString(code));
    cbDefCountry_->setCurrentIndex(cbDefCountry_->findText(QString::fromStdString(settings_.cbDefCountry)));
}

// Mirrors ToControls. An int key without a spin box keeps its loaded value in the model.
void TfSetup::FromControls() {
    for (const IntSettingKey& k : IntSettingKeys())
        if (auto* spin = findChild<QSpinBox*>(k.key)) settings_.*k.field = spin->value();
    for (const BoolSettingKey& k : BoolSettingKeys()) settings_.*k.field = findChild<QAbstractButton*>(k.key)->isChecked();
    for (const TextSettingKey& k : TextSettingKeys()) settings_.*k.field = findChild<QLineEdit*>(k.key)->text().toStdString();
    settings_.rgRunnerPageID = findChild<RadioGroup*>("rgRunnerPageID")->ItemIndex();
    settings_.vleCountrys = vleCountrys_->List();
    settings_.vleClubs = vleClubs_->List();
    // A country that is no longer in the list keeps the code chosen before.
    if (cbDefCountry_->currentIndex() >= 0) settings_.cbDefCountry = cbDefCountry_->currentText().toStdString();
}

// The dialog opens at the edit's current text. AnyFile allows naming a file that does not exist
// yet, and the default suffix is added when none is typed, e.g. "header" becomes "header.htm". The
// edit changes only on accept.
void TfSetup::ChooseFile(const char* editName, const QString& filter, const QString& suffix) {
    auto* edit = findChild<QLineEdit*>(editName);
    QFileDialog dlg(this, "Report header file", edit->text(), filter);
    dlg.setDefaultSuffix(suffix);
    dlg.setFileMode(QFileDialog::AnyFile);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) edit->setText(dlg.selectedFiles().first());
}

// Every way of closing saves, whatever the result code. A failed save shows a message, but the
// dialog still closes with the given result.
void TfSetup::done(int result) {
    try {
        Save();
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(e.what()));
    }
    QDialog::done(result);
}

}  // namespace orv
