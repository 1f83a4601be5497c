// The program settings dialog (TfSetup, caption "Program setup"). Its controls carry the
// setting keys as names; values come from and go to the settings model (the event
// directory's "setup.ini" and the program directory's country and club lists).
#pragma once
#include <QComboBox>
#include <QDialog>

#include "orvalis/shell/program_settings.h"

namespace orv {

class ValueListEditor;

class TfSetup : public QDialog {
    Q_OBJECT
public:
    // Loads the settings at once, so that they are in place before any other window reads them.
    TfSetup(QString eventDir, QString programDir, QWidget* parent = nullptr);

    const ProgramSettings& Settings() const { return settings_; }
    // Loads "setup.ini" and the lists into the model and the controls. Throws IniError.
    void Load();
    // Takes the controls into the model and saves it (setup.ini, lists, status texts).
    void Save();
    // Rebuilds the default-country choices from the country list editor.
    void RebuildCountryChoices();

    ValueListEditor& Countries() { return *vleCountrys_; }
    ValueListEditor& Clubs() { return *vleClubs_; }
    QComboBox& DefCountry() { return *cbDefCountry_; }

signals:
    // The settings were saved (OK or close).
    void SettingsChanged();

protected:
    void done(int result) override;

private:
    void ToControls();
    void FromControls();
    void ChooseFile(const char* editName, const QString& filter, const QString& suffix);

    QString eventDir_, programDir_;
    ProgramSettings settings_;
    ValueListEditor* vleCountrys_ = nullptr;
    ValueListEditor* vleClubs_ = nullptr;
    QComboBox* cbDefCountry_ = nullptr;
};

}  // namespace orv
