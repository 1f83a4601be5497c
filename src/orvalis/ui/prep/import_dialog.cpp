// Entry import dialog over the entry import of event preparation.
#include "orvalis/ui/prep/import_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/clock.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/entry_import.h"
#include "orvalis/ui/widgets/busy_cursor.h"

namespace orv {

TfImportFromFile::TfImportFromFile(TdmData& data, const QString& eventDir, const std::string& codePage,
                                   const Clock& clock, QWidget* parent)
    : QDialog(parent), data_(data), eventDir_(eventDir), codePage_(codePage), clock_(clock) {
    setObjectName("fImportFromFile");
    setWindowTitle("Import from file");
    auto* layout = new QVBoxLayout(this);
    // The index of this group is cast straight to EntryFileType in Options; index 0 gets the "xml"
    // suffix and index 1 the "txt" suffix in ChooseFile, and only index 1 enables the options box.
    rgType_ = new RadioGroup("File type",
                             {"XML (Qesta EntryList)", "Csv/Txt (Zarn)", "Ostrel (startlist)", "Entry File (CSV-Excel)",
                              "IOF XML 3 (PersonEntry)"},
                             this);
    rgType_->setObjectName("rgType");
    rgType_->SetItemIndex(0);
    layout->addWidget(rgType_);

    gbOptions_ = new QGroupBox("Options", this);
    gbOptions_->setObjectName("gbOptions");
    auto* ol = new QHBoxLayout(gbOptions_);
    // Options casts this index to NumberField, so the item order must follow that enum.
    rgStarts_ = new RadioGroup("Number field:", {"Number", "CodeNr", "(ID)"}, gbOptions_);
    rgStarts_->setObjectName("rgStarts");
    rgStarts_->SetItemIndex(0);
    ol->addWidget(rgStarts_);
    auto* checks = new QVBoxLayout;
    cbStartTimes_.setObjectName("cbStartTimes");
    cbLocalTime_.setObjectName("cbLocalTime");
    checks->addWidget(&cbStartTimes_);
    checks->addWidget(&cbLocalTime_);
    checks->addStretch();
    ol->addLayout(checks);
    layout->addWidget(gbOptions_);

    auto* form = new QFormLayout;
    leCodeID_.setObjectName("leCodeID");
    // These texts are passed on unchanged as the codeNrId and codeStrId of the import options.
    leCodeID_.setText("EST");
    leCodeStrID_.setObjectName("leCodeStrID");
    leCodeStrID_.setText("IOF");
    form->addRow("Code NR ID", &leCodeID_);
    form->addRow("Code str ID", &leCodeStrID_);
    auto* fileRow = new QHBoxLayout;
    eFileName_.setObjectName("eFileName");
    auto* find = new QPushButton("...", this);
    find->setObjectName("btnFind");
    find->setMaximumWidth(30);
    connect(find, &QPushButton::clicked, this, &TfImportFromFile::ChooseFile);
    fileRow->addWidget(&eFileName_);
    fileRow->addWidget(find);
    form->addRow("File name", fileRow);
    layout->addLayout(form);

    cbTest_.setObjectName("cbTest");
    // The trial switch starts checked, so the first OK only tests the file and accept keeps the
    // dialog open.
    cbTest_.setChecked(true);
    cbTest_.setStyleSheet("color: red; font-weight: bold");
    cbUpdate_.setObjectName("cbUpdate");
    cbUpdate_.setToolTip("Runners of the file that are already in the event (same national or international id, "
                         "else same chip) are changed instead of added");
    layout->addWidget(&cbTest_);
    layout->addWidget(&cbUpdate_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfImportFromFile::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Each type button rechecks the options box when it toggles, and the call below sets it for
    // the initial type 0, where it is disabled.
    for (QRadioButton* b : rgType_->findChildren<QRadioButton*>())
        connect(b, &QRadioButton::toggled, this, &TfImportFromFile::UpdateOptions);
    UpdateOptions();
}

void TfImportFromFile::UpdateOptions() { gbOptions_->setEnabled(rgType_->ItemIndex() == 1); }

ImportOptions TfImportFromFile::Options() const {
    ImportOptions o;
    // std::max turns an index of -1, when no button is checked, into the first type.
    o.type = static_cast<EntryFileType>(std::max(0, rgType_->ItemIndex()));
    o.numberField = static_cast<NumberField>(std::max(0, rgStarts_->ItemIndex()));
    o.startTimesOnly = cbStartTimes_.isChecked();
    o.localTime = cbLocalTime_.isChecked();
    o.codeNrId = leCodeID_.text().toStdString();
    o.codeStrId = leCodeStrID_.text().toStdString();
    o.codePage = codePage_;
    o.update = cbUpdate_.isChecked();
    o.test = cbTest_.isChecked();
    return o;
}

void TfImportFromFile::ChooseFile() {
    const int type = rgType_->ItemIndex();
    // The chooser opens in the event folder and accepts only an existing file.
    QFileDialog dlg(this, "File name", eventDir_);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (type == 0) dlg.setDefaultSuffix("xml");
    if (type == 1) dlg.setDefaultSuffix("txt");
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) eFileName_.setText(dlg.selectedFiles().first());
}

QString TfImportFromFile::RunImport() {
    // ran_ is cleared first, so a missing file or a failed import leaves it false and accept keeps
    // the dialog open.
    ran_ = false;
    const QString path = eFileName_.text().trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    const ImportOptions o = Options();
    QString text, details;
    bool skippedLines = false;
    try {
        BusyCursor busy;
        const ImportReport rep = ImportEntryFile(data_, path.toStdString(), o, clock_);
        text = QString::number(rep.count);
        // The message begins with the count; the update breakdown, the start-time count, the
        // created classes ("would have " in a trial) and the skipped lines are added only when
        // they apply.
        if (o.update) text += QString("\nadded %1, changed %2, unchanged %3").arg(rep.added).arg(rep.changed).arg(rep.unchanged);
        if (o.startTimesOnly) text += QString("\nstart times set %1").arg(rep.startTimes);
        if (const std::string created = CreatedClassesText(rep); !created.empty())
            text += QString("\n%1%2").arg(o.test ? "would have " : "", QString::fromStdString(created));
        if (const std::string skipped = SkippedLinesText(rep); !skipped.empty()) {
            text += "\n" + QString::fromStdString(skipped);
            // Skipped lines make the box a warning instead of information, but the run still
            // counts as complete.
            skippedLines = true;
        }
        // The per-line report goes into the box's details only for a trial or an update run.
        if (o.test || o.update)
            for (const std::string& l : rep.lines) details += QString::fromStdString(l) + "\n";
        // Imported is emitted only for a real run, never for a trial.
        if (!o.test) emit Imported();
        ran_ = true;
    } catch (const std::exception& e) {
        // On an exception the error text replaces everything collected so far and the box shows a
        // critical icon.
        text = QString::fromUtf8(e.what()) + "\nNothing was imported.";
    }
    if (!quiet_) {
        const auto icon = !ran_ ? QMessageBox::Critical : skippedLines ? QMessageBox::Warning : QMessageBox::Information;
        QMessageBox box(icon, windowTitle(), text, QMessageBox::Ok, this);
        if (!details.isEmpty()) box.setDetailedText(details);
        box.exec();
    }
    return text;
}

void TfImportFromFile::accept() {
    RunImport();
    // Closes only after a complete run with the trial switch off; a trial or an error keeps the
    // dialog open.
    if (ran_ && !cbTest_.isChecked()) QDialog::accept();
}

}  // namespace orv
