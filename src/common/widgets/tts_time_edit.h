// TtsTimeEdit: the single-line time entry control. A thin Qt layer over TimeEditEngine: it
// forwards keys to the engine, shows the engine's text and caret, beeps on refused keys and
// signals OnReady when the entry is complete (Enter, or AutoEnter at the end).
#pragma once
#include <QLineEdit>
#include <QString>

#include "common/time_edit_engine.h"

namespace orv {

// The hh:mm:ss layout with fracLen fraction digits: 1 tenths, 2 hundredths, any other
// count none (the settings' time, start and split fraction lengths).
TtsTimeEditFormat HmsFormat(int fracLen);

class TtsTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TtsTimeEdit(QWidget* parent = nullptr);

    QString TimeStr() const;
    void SetTimeStr(const QString& text);
    int TimeInt() const { return engine_.TimeInt(); }
    void SetTimeInt(int value);
    TtsTimeEditFormat TimeFormat() const { return engine_.TimeFormat(); }
    void SetTimeFormat(TtsTimeEditFormat format);
    bool AutoEnter() const { return engine_.AutoEnter(); }
    void SetAutoEnter(bool on) { engine_.SetAutoEnter(on); }

    int StrToTimeMS(const QString& text) const;
    QString IntMSToString(int value) const;
    void CursorToStart();

    QSize sizeHint() const override;

signals:
    // The entry is complete (Enter, or AutoEnter past the last position).
    void OnReady();
    // The control received the focus.
    void OnEnter();
    // A key was refused (the control also beeps).
    void Beeped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void ShowEngine();

    TimeEditEngine engine_;
};

}  // namespace orv
