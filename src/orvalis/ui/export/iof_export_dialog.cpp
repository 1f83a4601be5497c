// The IOF XML export dialog.
#include "orvalis/ui/export/iof_export_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "orvalis/db/event_database.h"
#include "orvalis/shell/program_settings.h"
#include "orvalis/ui/widgets/form_values.h"
#include "orvalis/ui/widgets/list_items.h"
#include "orvalis/ui/widgets/select_class_dialog.h"

namespace orv {

// Builds a file row, a left column of scope, format and identifier-manager controls, and a right
// column with the class list and its "Classes" button. The defaults set here are the first radio
// items, both format boxes checked, and managers "EST" and "IOF". LoadValues then reads the stored
// values over them.
TfIOFExport::TfIOFExport(TdmData& data, const QString& eventDir, QWidget* parent)
    : QDialog(parent), data_(data), eventDir_(eventDir) {
    setObjectName("fIOFExport");
    setWindowTitle("IOF XML ResultList export");
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel("File:", this));
    eFileName_.setObjectName("eFileName");
    fileRow->addWidget(&eFileName_, 1);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("btnFile");
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    rgDays_ = new RadioGroup("Select report type", {"Active race", "Overall"}, this);
    rgDays_->setObjectName("rgDays");
    rgDays_->SetItemIndex(0);
    left->addWidget(rgDays_);
    cbCompress_.setObjectName("cbCompress");
    cbCompress_.setText("Compressed");
    left->addWidget(&cbCompress_);
    cbIOFXML3_.setObjectName("cbIOFXML3");
    cbIOFXML3_.setText("IOF XML 3");
    // setChecked runs here before the toggled connection below exists, so the EOL box is still
    // enabled after construction. LoadValues is what sets its enabled state.
    cbIOFXML3_.setChecked(true);
    left->addWidget(&cbIOFXML3_);
    cbEOLFormat_.setObjectName("cbEOLFormat");
    cbEOLFormat_.setText("EOF version");
    cbEOLFormat_.setChecked(true);
    left->addWidget(&cbEOLFormat_);
    auto* ids = new QFormLayout;
    eIDManager_.setObjectName("eIDManager");
    eIDManager_.setText("EST");
    ids->addRow("ID Manager", &eIDManager_);
    eIdManagerInt_.setObjectName("eIdManagerInt");
    eIdManagerInt_.setText("IOF");
    ids->addRow("ID Manager International", &eIdManagerInt_);
    left->addLayout(ids);
    rgIDManagerForCodeNR_ = new RadioGroup("ID Manager for CodeNR", {"Fixed", "From Country field"}, this);
    rgIDManagerForCodeNR_->setObjectName("rgIDManagerForCodeNR");
    rgIDManagerForCodeNR_->SetItemIndex(0);
    left->addWidget(rgIDManagerForCodeNR_);
    left->addStretch();
    middle->addLayout(left);
    auto* right = new QVBoxLayout;
    lbClasses_.setObjectName("lbClasses");
    right->addWidget(&lbClasses_, 1);
    auto* change = new QPushButton("Classes", this);
    change->setObjectName("btnChange");
    right->addWidget(change);
    middle->addLayout(right, 1);
    layout->addLayout(middle, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // OK goes through Accept, which can refuse to close. Cancel closes at once without saving.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfIOFExport::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &TfIOFExport::BrowseFile);
    connect(change, &QPushButton::clicked, this, &TfIOFExport::ChangeClasses);
    // The EOL extension belongs to 2.0.3 only.
    connect(&cbIOFXML3_, &QCheckBox::toggled, this, [this](bool on) { cbEOLFormat_.setEnabled(!on); });
    resize(560, 380);
}

void TfIOFExport::LoadValues() {
    LoadFormValues(*this, JoinPath(eventDir_.toStdString(), kSetupFileName));
    if (eFileName_.text().isEmpty())
        eFileName_.setText(QString::fromStdString(JoinPath(eventDir_.toStdString(), "iofexport3.xml")));
    // Works out the EOL box's enabled state again from the loaded IOF XML 3 box, because the
    // constructor left it enabled. It is enabled exactly when IOF XML 3 is unchecked.
    cbEOLFormat_.setEnabled(!cbIOFXML3_.isChecked());
}

void TfIOFExport::SaveValues() { SaveFormValues(*this, JoinPath(eventDir_.toStdString(), kSetupFileName)); }

// The export class list is just the texts in lbClasses_, in their shown order. SetClasses replaces
// it as a whole.
QStringList TfIOFExport::Classes() const { return ItemTexts(lbClasses_); }

void TfIOFExport::SetClasses(const QStringList& classes) {
    lbClasses_.clear();
    lbClasses_.addItems(classes);
}

void TfIOFExport::ChangeClasses() {
    TfSelectClass select(data_, eventDir_, this);
    // Only a confirmed selection replaces the list; cancelling keeps the current classes.
    if (select.Run(true)) SetClasses(select.SelectedClasses());
}

void TfIOFExport::BrowseFile() {
    const QString file =
        QFileDialog::getSaveFileName(this, "XML file", eFileName_.text(), "XML files (*.xml);;All files (*)");
    if (file.isEmpty()) return;
    // Example: choosing "results" gives "results.xml", while "RES.XML" is kept as it is because
    // the suffix check ignores case.
    eFileName_.setText(file.endsWith(".xml", Qt::CaseInsensitive) ? file : file + ".xml");
}

void TfIOFExport::Accept() {
    // Nothing would be written: say so and stay open.
    if (Classes().isEmpty()) {
        // The box is opened non-modally and deletes itself on close, so Accept returns at once and
        // the dialog stays up.
        auto* box = new QMessageBox(QMessageBox::Information, windowTitle(), kNoClassChosen, QMessageBox::Ok, this);
        box->setObjectName("noClassChosen");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    // A failed save is only reported: accept() still runs afterwards, so the dialog closes as
    // accepted.
    try {
        SaveValues();
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.what()));
    }
    accept();
}

// Built from the controls as they are now, not from the stored values; currentDay comes from the
// caller. Example: IOF XML 3 and EOL both checked give iof3 = true and eol = false. The second
// item of either radio group selects overall scope or the country field.
IofExportOptions TfIOFExport::Options(int currentDay) const {
    IofExportOptions o;
    for (const QString& c : Classes()) o.classes.push_back(c.toStdString());
    o.currentDay = currentDay;
    o.overall = rgDays_->ItemIndex() == 1;
    o.iof3 = cbIOFXML3_.isChecked();
    o.eol = !o.iof3 && cbEOLFormat_.isChecked();
    o.compressed = cbCompress_.isChecked();
    o.idManager = eIDManager_.text().toStdString();
    o.idManagerInt = eIdManagerInt_.text().toStdString();
    o.codenrFromCountry = rgIDManagerForCodeNR_->ItemIndex() == 1;
    return o;
}

}  // namespace orv
