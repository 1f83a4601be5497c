// The draw window "Drawing:" + class (TfDraw): the settings of a class's draw (method, first
// start, interval, group order, clubs apart, the order file and its choices), the drawn
// list with "Up"/"Down" on its rows, "&Draw", "&Save", "Print" and cancel. The random
// generator is seeded from the clock unless a seed is given.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <string>

#include "common/widgets/tts_time_edit.h"
#include "orvalis/prep/draw.h"

namespace orv {

class TdmData;

class TfDraw : public QDialog {
    Q_OBJECT
public:
    TfDraw(TdmData& data, int day, const QString& className, std::optional<uint64_t> seed = std::nullopt,
           QWidget* parent = nullptr);

    // Asks "Startlist for class already exists, continue?"; replaceable for tests.
    void SetConfirm(std::function<bool(const QString&)> confirm) { confirm_ = std::move(confirm); }
    // Keeps the method and order-file choices between runs in this ini file (section "fDraw").
    void SetFormStore(std::string iniPath) { formStore_ = std::move(iniPath); }
    // Shows messages in boxes; tests turn it off and read LastMessage().
    void SetInteractive(bool on) { interactive_ = on; }
    const QString& LastMessage() const { return lastMessage_; }

    // Loads the class (done when the window is shown; again on demand).
    void Load();
    // "&Draw", "&Save" (false on an error), "Print", "Up"/"Down".
    void DrawList();
    bool SaveDraw();
    void PrintList();
    bool MoveRow(int row, bool up);

    const std::vector<TDrawEntry>& Entries() const { return drawClass_.entries; }
    DrawOptions Options() const;
    QTableWidget& List() { return list_; }
    QPushButton& DrawButton() { return btnDraw_; }
    QPushButton& SaveButton() { return btnSave_; }
    QPushButton& PrintButton() { return btnPrint_; }
    QRadioButton& MassStart() { return rbMass_; }
    QRadioButton& Individual() { return rbIndividual_; }
    QRadioButton& OrderFileMethod() { return rbFile_; }
    TtsTimeEdit& StartTime() { return eStart_; }
    QSpinBox& Interval() { return seInterval_; }
    QLineEdit& GroupOrder() { return eGroupOrder_; }
    QCheckBox& ClubApart() { return cbClub_; }
    QLineEdit& OrderFileName() { return eFile_; }
    QComboBox& OrderBy() { return cbOrderBy_; }
    QComboBox& NoResult() { return cbNoResult_; }
    QComboBox& Order() { return cbOrder_; }
    QSpinBox& Limit() { return seLimit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void ShowList();
    void Message(const QString& text, bool warning);

    TdmData& data_;
    int day_;
    QString className_;
    DrawRandom random_;
    DrawClass drawClass_;
    int zero_ = 0;
    bool loaded_ = false;
    bool interactive_ = true;
    QString lastMessage_;
    std::string formStore_;
    std::function<bool(const QString&)> confirm_;

    QRadioButton rbMass_{"Mass start"};
    QRadioButton rbIndividual_{"Individual"};
    QRadioButton rbFile_{"Order File"};
    TtsTimeEdit eStart_;
    QSpinBox seInterval_;
    QLineEdit eGroupOrder_;
    QCheckBox cbClub_{"Club not in a row"};
    QLineEdit eFile_;
    QComboBox cbOrderBy_;
    QComboBox cbNoResult_;
    QComboBox cbOrder_;
    QSpinBox seLimit_;
    QTableWidget list_;
    QPushButton btnDraw_{"&Draw"};
    QPushButton btnSave_{"&Save"};
    QPushButton btnPrint_{"Print"};
};

}  // namespace orv
