// TfReadSSD: choosing a raw backup file and the cards of it to send again ("Read from &file") or to sort
// ("Sort file"): the file field, "&Read", the check list of card numbers, "Delay " (ms, -1 asks before each
// card), the "Number" filter with "&Mark", Cancel and "&OK".
#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "tessil/flow/backup_file.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace orv {

class TfReadSSD : public QDialog {
    Q_OBJECT
public:
    // workDir: where the day's files are; datePart: the day's name, proposed as "<date>_nonet.ssd".
    TfReadSSD(std::string workDir, std::string datePart, QWidget* parent = nullptr);

    // Reads a file into the list (the "&Read" button asks for the file first). False, with the message shown,
    // when the file cannot be read.
    bool ReadFile(const QString& path);
    void Mark();
    void InvertAll();

    QString FileName() const;
    int Delay() const;
    const std::vector<BackupLine>& Lines() const { return lines_; }
    // The card numbers of the checked entries, in file order.
    std::vector<int32_t> CheckedCards() const;
    QListWidget* List() const { return list_; }
    QLineEdit* NumberField() const { return eNumber_; }
    QSpinBox* DelayField() const { return seDelay_; }
    QString LastError() const { return lastError_; }

private:
    void ChooseAndRead();
    std::vector<bool> Marks() const;
    void SetMarks(const std::vector<bool>& marks);

    std::string workDir_;
    std::string datePart_;
    std::vector<BackupLine> lines_;
    QLineEdit* eFile_ = nullptr;
    QListWidget* list_ = nullptr;
    QSpinBox* seDelay_ = nullptr;
    QLineEdit* eNumber_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QString lastError_;
};

}  // namespace orv
