// Key translation and display of the time entry control. All editing goes through the
// engine: paste, drops, the context menu and input methods are shut off so the text can
// only hold what the key rules allow.
#include "common/widgets/tts_time_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace orv {

namespace {

// These keys are ignored rather than refused, so they do not beep and the event goes on to the
// parent.
bool IsModifierOnly(int key) {
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
    case Qt::Key_AltGr: case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

TimeEditKey Translate(const QKeyEvent& event, char& digit) {
    const int key = event.key();
    // Ctrl or Alt with a digit becomes Other and beeps; keypad digits carry neither and are typed.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        digit = static_cast<char>('0' + (key - Qt::Key_0));
        return TimeEditKey::Digit;
    }
    switch (key) {
    case Qt::Key_Backspace: return TimeEditKey::Backspace;
    case Qt::Key_Delete: return TimeEditKey::Delete;
    // Return and keypad Enter both end the entry.
    case Qt::Key_Return: case Qt::Key_Enter: return TimeEditKey::Enter;
    case Qt::Key_Home: return TimeEditKey::Home;
    case Qt::Key_Left: return TimeEditKey::Left;
    case Qt::Key_Right: return TimeEditKey::Right;
    default: return TimeEditKey::Other;
    }
}

}  // namespace

TtsTimeEditFormat HmsFormat(int fracLen) {
    if (fracLen == 1) return TtsTimeEditFormat::hhmmssk;
    if (fracLen == 2) return TtsTimeEditFormat::hhmmsskt;
    return TtsTimeEditFormat::hhmmss;
}

TtsTimeEdit::TtsTimeEdit(QWidget* parent) : QLineEdit(parent) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    resize(80, 24);
    // With drops, the context menu and input methods off, text reaches the engine only through
    // keyPressEvent, where Ctrl+V is refused as Other.
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Shows the default hhmmss layout's empty text.
    ShowEngine();
}

QSize TtsTimeEdit::sizeHint() const { return {80, 24}; }

QString TtsTimeEdit::TimeStr() const { return QString::fromStdString(engine_.TimeStr()); }

void TtsTimeEdit::SetTimeStr(const QString& text) {
    engine_.SetTimeStr(text.toStdString());
    ShowEngine();
}

void TtsTimeEdit::SetTimeInt(int value) {
    engine_.SetTimeInt(value);
    ShowEngine();
}

void TtsTimeEdit::SetTimeFormat(TtsTimeEditFormat format) {
    engine_.SetTimeFormat(format);
    ShowEngine();
}

int TtsTimeEdit::StrToTimeMS(const QString& text) const { return engine_.StrToTimeMS(text.toStdString()); }

QString TtsTimeEdit::IntMSToString(int value) const { return QString::fromStdString(engine_.IntMSToString(value)); }

void TtsTimeEdit::CursorToStart() {
    engine_.CursorToStart();
    setCursorPosition(0);
}

void TtsTimeEdit::ShowEngine() {
    const QString text = TimeStr();
    // setText moves the caret to the end, so the caret is always reset from the engine, and
    // setText is skipped when the text already matches.
    if (QLineEdit::text() != text) setText(text);
    setCursorPosition(engine_.Caret());
}

void TtsTimeEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Tab and Backtab are left ignored rather than refused, so they do not beep.
    if (IsModifierOnly(key) || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    // Every other key is consumed here, so QLineEdit's own editing never runs.
    event->accept();
    engine_.SetCaret(cursorPosition());  // the caret may have been placed with the mouse
    char digit = 0;
    const TimeEditKey editKey = Translate(*event, digit);
    const TimeEditOutcome out = engine_.HandleKey(editKey, digit);
    // The text and caret are shown before the signals fire, so OnReady receivers see the final
    // text.
    ShowEngine();
    if (out.beep) {
        QApplication::beep();
        emit Beeped();
    }
    if (out.ready) emit OnReady();
}

void TtsTimeEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Any selection made on focus is dropped so that typing overwrites from the engine's caret.
    deselect();
    setCursorPosition(engine_.Caret());
    emit OnEnter();
}

void TtsTimeEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button would paste the selection clipboard.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// Ignoring the event keeps composed text out, alongside WA_InputMethodEnabled being off.
void TtsTimeEdit::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }

}  // namespace orv
