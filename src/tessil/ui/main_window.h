// TfPeamine: Tessil's first window ("Tessil 2012"). Holds the station's settings ("SIseaded.ini", section
// Seaded), the server address with its connection test, the serial port, the printer, the ticket layout with a
// test print, and opens the readout window with "&Start". Settings are written back when it closes.
#pragma once
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "tessil/print/layout_list.h"
#include "tessil/settings/station_settings.h"
#include "tessil/ui/ticket_desk.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class ServerClient;
class QtLineTransport;
class QtStationTimer;
class TfLugemine;

class TfPeamine : public QWidget {
    Q_OBJECT
public:
    // settingsDir: the folder of "SIseaded.ini", also the program directory of layouts and sounds.
    explicit TfPeamine(std::string settingsDir, QWidget* parent = nullptr);
    ~TfPeamine() override;

    // The settings as the controls show them, and back.
    StationSettings CurrentSettings() const;
    void ShowSettings(const StationSettings& s);
    void SaveSettings() const;
    std::string SettingsPath() const;

    // Lists of the window (refilled from the system at creation; tests set their own).
    void SetPorts(const std::vector<std::string>& entries);
    void SetPrinters(const std::vector<std::string>& names);
    void RefreshLayouts();
    // Chooses the port of a device (added to the list when the system did not list it, e.g. a simulator's
    // pseudo-terminal) and a layout by its list text; false when no layout has that text.
    void SelectPort(const std::string& device);
    bool SelectLayout(const std::string& text);
    bool SelectPrinter(const std::string& name);

    // The print setup for the readout window from the controls.
    PrintSetup CurrentPrintSetup() const;
    // The device of the chosen port, empty when none is chosen.
    std::string ChosenDevice() const;

    // "&Start" without waiting: the readout window, shown and not modal (nullptr, with a message, when no port
    // is chosen or the address is wrong).
    TfLugemine* OpenReadoutWindow();
    // "&Test connection" and "Test print".
    void TestConnection();
    void TestPrint();
    // The last message shown (connection test, errors), for the screenshots and tests.
    QString LastMessage() const { return lastMessage_; }
    TicketDesk& Desk() { return *desk_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Build();
    void Start();
    void Message(const QString& text, bool error);

    std::string dir_;
    std::vector<LayoutChoice> layouts_;
    QLineEdit* eServer_ = nullptr;
    QCheckBox* cbHighSpeed_ = nullptr;
    QCheckBox* cbPrint_ = nullptr;
    QCheckBox* cbZarn_ = nullptr;
    QCheckBox* cbAutoStart_ = nullptr;
    QButtonGroup* rgSpeed_ = nullptr;
    QLineEdit* eAdvert_ = nullptr;
    QCheckBox* cbLabel_ = nullptr;
    QCheckBox* cbMultiChip_ = nullptr;
    QComboBox* cbPrinter_ = nullptr;
    QComboBox* cbLayout_ = nullptr;
    QComboBox* cbCom_ = nullptr;
    QLabel* lStatus_ = nullptr;
    int readTime_ = 2000;
    QString lastMessage_;
    std::unique_ptr<QtLineTransport> testTransport_;
    std::unique_ptr<QtStationTimer> testTimer_;
    std::unique_ptr<ServerClient> testClient_;
    std::unique_ptr<TicketDesk> desk_;  // the test print's queue
};

// The printer list entry that prints tickets as PDF files into a folder, and the print target of an entry.
QString PdfPrinterEntry(const std::string& folder);
std::string PrintTargetOf(const QString& printerEntry);

}  // namespace orv
