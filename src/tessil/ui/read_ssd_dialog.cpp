// TfReadSSD: file choice, card list and marks.
#include "tessil/ui/read_ssd_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/lenient_int.h"
#include "tessil/ui/backup_marks.h"

namespace orv {

// workDir and datePart are only used to build the proposed file name in ChooseAndRead.
TfReadSSD::TfReadSSD(std::string workDir, std::string datePart, QWidget* parent)
    : QDialog(parent), workDir_(std::move(workDir)), datePart_(std::move(datePart)) {
    setWindowTitle("Backup file");
    auto* top = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    eFile_ = new QLineEdit(this);
    eFile_->setReadOnly(true);
    eFile_->setObjectName("eFile");
    auto* btnRead = new QPushButton("&Read", this);
    fileRow->addWidget(eFile_, 1);
    fileRow->addWidget(btnRead);
    top->addLayout(fileRow);

    list_ = new QListWidget(this);
    list_->setObjectName("lbCards");
    top->addWidget(list_, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Delay ", this));
    seDelay_ = new QSpinBox(this);
    // -1 is the manual setting, so the range starts below zero; 100 ms is the default pause.
    seDelay_->setRange(-1, 60000);
    seDelay_->setValue(100);
    seDelay_->setToolTip("Paus (ms) -1=manual");
    row->addWidget(seDelay_);
    row->addSpacing(20);
    row->addWidget(new QLabel("Number", this));
    eNumber_ = new QLineEdit(this);
    row->addWidget(eNumber_);
    auto* btnMark = new QPushButton("&Mark", this);
    row->addWidget(btnMark);
    top->addLayout(row);

    auto* buttons = new QDialogButtonBox(this);
    btnOk_ = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    // OK stays disabled until a file has been read into the list.
    btnOk_->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    top->addWidget(buttons);

    connect(btnRead, &QPushButton::clicked, this, &TfReadSSD::ChooseAndRead);
    connect(btnMark, &QPushButton::clicked, this, &TfReadSSD::Mark);
    // A double-click inverts every mark, not only the one on the clicked item.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { InvertAll(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(420, 460);
}

void TfReadSSD::ChooseAndRead() {
    QString proposal = eFile_->text();
    // Proposes the last file read or, before any file is read, "<date>_nonet.ssd" in the work
    // folder.
    if (proposal.isEmpty()) proposal = QDir(QString::fromStdString(workDir_)).filePath(QString::fromStdString(datePart_) + "_nonet.ssd");
    const QString path = QFileDialog::getOpenFileName(this, "Choose backup SSD file", proposal, "SSD files (*.ssd)");
    // An empty path means the file dialog was cancelled, and the list is left as it was.
    if (!path.isEmpty()) ReadFile(path);
}

bool TfReadSSD::ReadFile(const QString& path) {
    try {
        // If reading throws, the assignment does not happen, so lines_ and the list keep the
        // previous file's content.
        lines_ = ReadBackupFile(path.toStdString());
    } catch (const std::exception&) {
        lastError_ = "Can'open file. If this is current open file, make backup and open copy!";
        QMessageBox::warning(this, windowTitle(), lastError_);
        return false;
    }
    eFile_->setText(path);
    list_->clear();
    for (const BackupLine& line : lines_) {
        // There is one item per backup line, in order, so item i matches lines_[i]. The text is
        // the line's card field, which is empty when the line has only one field, and record lines
        // start checked.
        auto* item = new QListWidgetItem(QString::fromStdString(BackupLineCard(line.text)), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(line.record ? Qt::Checked : Qt::Unchecked);
    }
    btnOk_->setEnabled(true);
    return true;
}

std::vector<bool> TfReadSSD::Marks() const {
    std::vector<bool> marks;
    for (int i = 0; i < list_->count(); ++i) marks.push_back(list_->item(i)->checkState() == Qt::Checked);
    return marks;
}

void TfReadSSD::SetMarks(const std::vector<bool>& marks) {
    // Stops at the shorter of the list and marks, leaving any extra items untouched.
    for (int i = 0; i < list_->count() && i < static_cast<int>(marks.size()); ++i)
        list_->item(i)->setCheckState(marks[i] ? Qt::Checked : Qt::Unchecked);
}

void TfReadSSD::Mark() {
    std::vector<std::string> entries;
    for (int i = 0; i < list_->count(); ++i) entries.push_back(list_->item(i)->text().toStdString());
    // The filter is trimmed, so text made only of blanks counts as empty and unchecks everything.
    SetMarks(MarkEntries(entries, Marks(), eNumber_->text().trimmed().toStdString()));
}

void TfReadSSD::InvertAll() { SetMarks(InvertMarks(Marks())); }

QString TfReadSSD::FileName() const { return eFile_->text(); }

int TfReadSSD::Delay() const { return seDelay_->value(); }

std::vector<int32_t> TfReadSSD::CheckedCards() const {
    std::vector<int32_t> out;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked) out.push_back(LenientInt(list_->item(i)->text().toStdString()));
    return out;
}

}  // namespace orv
