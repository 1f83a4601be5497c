// `TfSpiiker`, Vocamo's main window ("Vocamo 2011 (O*V)"): the frame that holds up to nine
// class and relay windows, the toolbar (class chooser, class button, number search, connect
// button, cascade and tile, the server clock and the event time), the menu that acts on the
// active result window, the log pane, the connection sequence and the push connection.
#pragma once
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <vector>

#include "vocamo/model/speaker_settings.h"
#include "vocamo/ui/push_client.h"
#include "vocamo/ui/request_runner.h"

namespace orv {

class TfKlass;
class TfTeade;

inline constexpr int kMaxChildWindows = 9;

class TfSpiiker : public QMainWindow {
    Q_OBJECT
public:
    explicit TfSpiiker(SpeakerSettings settings, QWidget* parent = nullptr);
    ~TfSpiiker() override;

    // The connection sequence: disconnect, connect, clock offset, event, class table, push.
    void ConnectSequence();
    // Opens the class chosen in the class chooser (or brings its window to the front).
    void OpenClass();
    // The number search with the text as typed.
    void SearchNumber(const QString& text);
    // Offers a push message to every open result window.
    void OnPush(int kind, int number, int time, int status);

    QComboBox* ClassChooser() { return classes_; }
    QPushButton* ClassButton() { return classButton_; }
    QLineEdit* NumberSearch() { return search_; }
    QMdiArea* Area() { return area_; }
    QLabel* ServerClock() { return serverClock_; }
    QLabel* LiveState() { return live_; }
    QLineEdit* ServerAddress() { return serverEdit_; }
    QLineEdit* ServerPort() { return portEdit_; }
    QPlainTextEdit* LogPane() { return log_; }
    std::vector<TfKlass*> ClassWindows() const;
    std::vector<TfTeade*> RelayWindows() const;
    const tVoistlus& Event() const { return event_; }
    int ClockOffset() const { return clockOffset_; }
    bool Connected() const { return connected_; }
    RequestRunner& Runner() { return runner_; }
    PushClient& Push() { return push_; }
    // The runner highlighted in every window (0: none).
    int Highlight() const { return highlight_; }

signals:
    // The connection sequence ended (ok: connected and the class table loaded).
    void connectFinished(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    void AddLog(const QString& line);
    void OnClockTick();
    void Arrange(bool tile);
    QWidget* ActiveResultWindow() const;
    void ForActiveClass(const std::function<void(TfKlass&)>& fn);
    void ReloadAll();
    void ShowMessage(const QString& text);

    SpeakerSettings settings_;
    RequestRunner runner_;
    PushClient push_;
    tVoistlus event_;
    std::vector<tKlass> classTable_;
    int clockOffset_ = 0;
    bool connected_ = false;
    int highlight_ = 0;

    QMdiArea* area_ = nullptr;
    QComboBox* classes_ = nullptr;
    QPushButton* classButton_ = nullptr;
    QPushButton* connectButton_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel *serverClock_ = nullptr, *eventClock_ = nullptr, *busy_ = nullptr;
    QLabel* live_ = nullptr;  // "no live updates" or "server full"
    QLineEdit *serverEdit_ = nullptr, *portEdit_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QTimer clock_;
};

}  // namespace orv
