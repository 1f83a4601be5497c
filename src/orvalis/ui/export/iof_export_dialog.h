// "IOF XML ResultList export" (TfIOFExport): the file, the race scope, the classes (through
// the class selection dialog), the compressed copy, the identifier managers and the format
// (IOF XML 3 or 2.0.3 with or without the EOL extension). Its controls are kept in the event
// directory's "setup.ini", section fIOFExport.
#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

#include "orvalis/export/iof_export.h"
#include "orvalis/ui/widgets/radio_group.h"

namespace orv {

class TdmData;

// Said when OK is pressed before any class is chosen (the dialog stays open).
inline constexpr const char* kNoClassChosen = "No class is chosen: press \"Classes\" and choose the classes to export.";

class TfIOFExport : public QDialog {
    Q_OBJECT
public:
    TfIOFExport(TdmData& data, const QString& eventDir, QWidget* parent = nullptr);

    // Loads the stored values; an empty file name becomes event directory + "iofexport3.xml".
    void LoadValues();
    // Stores the values (on OK).
    void SaveValues();
    // The export options the controls describe (classes, scope, format, managers).
    IofExportOptions Options(int currentDay) const;
    QString FileName() const { return eFileName_.text(); }
    QStringList Classes() const;
    void SetClasses(const QStringList& classes);
    // "Classes": the class selection dialog.
    void ChangeClasses();

    QLineEdit& FileEdit() { return eFileName_; }
    RadioGroup& Days() { return *rgDays_; }
    QCheckBox& Compress() { return cbCompress_; }
    QCheckBox& EolFormat() { return cbEOLFormat_; }
    QCheckBox& IofXml3() { return cbIOFXML3_; }

private:
    void BrowseFile();
    void Accept();

    TdmData& data_;
    QString eventDir_;
    QLineEdit eFileName_;
    RadioGroup* rgDays_ = nullptr;
    QListWidget lbClasses_;
    QCheckBox cbCompress_;
    QLineEdit eIDManager_;
    RadioGroup* rgIDManagerForCodeNR_ = nullptr;
    QLineEdit eIdManagerInt_;
    QCheckBox cbEOLFormat_;
    QCheckBox cbIOFXML3_;
};

}  // namespace orv
