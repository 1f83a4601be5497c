// The entry import dialog "Import from file" (TfImportFromFile): file type, the options of the
// "Csv/Txt (Zarn)" type, the IOF id types, the file, the "TEST " trial switch and the update
// choice; OK runs the import (entry_import) and shows the count. After a trial the dialog stays
// open for the real run.
#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <string>

#include "orvalis/prep/entry_file.h"
#include "orvalis/ui/widgets/radio_group.h"

namespace orv {

class Clock;
class TdmData;

class TfImportFromFile : public QDialog {
    Q_OBJECT
public:
    TfImportFromFile(TdmData& data, const QString& eventDir, const std::string& codePage, const Clock& clock,
                     QWidget* parent = nullptr);

    ImportOptions Options() const;
    // Runs the import of the named file; returns the message shown (count, or the error).
    // Does nothing (empty text) when the file does not exist.
    QString RunImport();
    void ChooseFile();

    void accept() override;
    // Tests: no message boxes.
    void SetQuiet(bool q) { quiet_ = q; }

signals:
    // After an import that stored something.
    void Imported();

private:
    void UpdateOptions();

    TdmData& data_;
    QString eventDir_;
    std::string codePage_;
    const Clock& clock_;
    RadioGroup* rgType_;
    QGroupBox* gbOptions_;
    RadioGroup* rgStarts_;
    QCheckBox cbStartTimes_{"Only Start times"};
    QCheckBox cbLocalTime_{"Local Time"};
    QLineEdit leCodeID_;
    QLineEdit leCodeStrID_;
    QLineEdit eFileName_;
    QCheckBox cbTest_{"TEST "};
    QCheckBox cbUpdate_{"Update runners already entered"};
    bool quiet_ = false;
    bool ran_ = false;  // the last run read the whole file without an error
};

}  // namespace orv
