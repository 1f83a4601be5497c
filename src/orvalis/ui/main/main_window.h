// The Orvalis main window (TfResMain): menus, tool bar with the race selector and the
// current race's name, status bar, and the work area in which the child windows live
// (server window, text windows, database editor). It owns the open event: the data module,
// the program settings dialog and the server window.
#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QSpinBox>
#include <functional>
#include <memory>
#include <optional>

#include "common/clock.h"
#include "orvalis/shell/event_start.h"

namespace orv {

class TdmData;
class TfSetup;
class TfServerMain;
class TfEnterResult;
class TfRunnerResults;
class TfReadouts;
class TfAutoResults;
class TfwbReport;

class TfResMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfResMain(const Clock& clock = SystemClock::Instance(), QWidget* parent = nullptr);
    ~TfResMain() override;

    // Opens the event: the database, the settings, the server window, menus. Throws
    // DbError/IniError/std::runtime_error; the caller shows the message and ends.
    void OpenEvent(const EventPaths& paths);
    bool Ready() const { return data_ != nullptr; }
    const EventPaths& Paths() const { return paths_; }
    TdmData* Data() { return data_.get(); }
    TfSetup* Setup() { return setup_; }
    TfServerMain* ServerWindow() { return server_; }
    // Where the data server listens instead of all interfaces on the settings port (tests:
    // 127.0.0.1 and port 0).
    void SetServerEndpoint(const QString& address, int port) {
        serverAddress_ = address;
        serverPort_ = port;
    }

    // Number of races; the race selector runs from 1 to days.
    void SetDays(int days);
    int Days() const { return days_; }
    // The current race (clamped to 1..Days).
    int ActiveDay() const { return seDay_.value(); }
    void SetActiveDay(int day);
    // The race selector is disabled while the data server runs.
    void SetRaceSelectorEnabled(bool enabled);
    bool RaceSelectorEnabled() const { return seDay_.isEnabled(); }
    QString RaceName() const { return lRaceName_.text(); }

    // Status bar: the second panel shows messages of other windows, the third the event directory.
    void SetStatusMessage(const QString& text);
    void SetEventDirText(const QString& text);

    QMdiArea& MdiArea() { return mdi_; }
    // Adds a child window to the work area and shows it, at its own size as far as the area allows.
    void AddChild(QWidget* child);
    void ShowText(const QString& caption, const QString& text);

    // Menu operations.
    void OpenFile();
    void OpenDirectory();
    void ShowProgramSetup();
    void ShowEventSetup();
    void CalcPlaces();
    void ReadStartedFile();
    void ReadStartedFrom(const QString& path);
    void ShowDbEditor();
    void ExportDatabase();
    void ShowAbout();
    void ShowServerWindow();
    // Manual result entry ("Enter results", F5) for a race, with a number already looked up
    // when it is not 0; and the runner result window of a number (also the competitors
    // window's entry points).
    TfEnterResult* OpenEnterResult(int number, int race);
    TfRunnerResults* OpenRunnerResults(int number, int race);
    // "Readouts": the readout journal of the current race.
    TfReadouts* OpenReadouts();
    // "Runner results": asks for a number of the current race.
    void AskRunnerResults();
    // The report dialog in kind "Start" or "Results"; the written page goes to the viewer.
    void ShowReportList(const QString& kind);
    TfwbReport* Viewer();
    // "AutoResults": the one automatic printing window; the command is disabled while it is open.
    void ShowAutoResults();
    TfAutoResults* AutoResults() { return autoResults_; }
    // Hands a notification to the data server's push clients when the server runs.
    size_t PushNotification(const std::string& line);
    // Stores ActiveDay, stops the server, closes the database (also done on close).
    void Shutdown();

    // The program's version texts: "major.minor [release.build]" and "major_minor".
    static QString VersionText();
    static QString VersionFileText();

signals:
    void ActiveDayChanged(int day);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FitIntoArea(QMdiSubWindow& sub);
    void BuildMenus();
    void OnDayChanged(int day);
    void UpdateRaceName();
    void Fail(const QString& text);
    std::optional<QStringList> ChooseClasses();

    const Clock& clock_;
    EventPaths paths_;
    int days_ = 1;
    std::unique_ptr<TdmData> data_;
    TfSetup* setup_ = nullptr;
    TfServerMain* server_ = nullptr;
    QMdiArea mdi_;
    QSpinBox seDay_;
    QLabel lRaceName_;
    QLabel statusMessage_;
    QLabel statusEventDir_;
    bool shutDown_ = false;
    TfAutoResults* autoResults_ = nullptr;
    QAction* autoAction_ = nullptr;
    TfwbReport* viewer_ = nullptr;
    QString serverAddress_;
    std::optional<int> serverPort_;
};

}  // namespace orv
