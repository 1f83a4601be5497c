// The format engine of the time entry control: the displayed text, the value read back from
// it, the caret, and the key rules (overwrite digits against the digit limit mask, caret
// moves that skip separators, Backspace/Delete reset, Enter and AutoEnter end the entry).
// The widget only forwards keys and shows the text; beeps and the ready notification are
// returned as flags so the engine stays free of any user-interface library.
#pragma once
#include <string>
#include <string_view>

#include "common/time_edit_format.h"

namespace orv {

// The keys the control handles; everything else is `Other`.
enum class TimeEditKey { Backspace, Delete, Enter, Home, Left, Right, Digit, Other };

// What a key did.
struct TimeEditOutcome {
    bool beep = false;         // the key was refused
    bool ready = false;        // the entry is complete: fire OnReady
    bool textChanged = false;  // the text (and maybe the value) changed
};

class TimeEditEngine {
public:
    explicit TimeEditEngine(TtsTimeEditFormat format = TtsTimeEditFormat::hhmmss);

    // TimeStr: the displayed text. Setting it reads the value with the current layout,
    // shows that value in the layout and puts the caret at 0.
    const std::string& TimeStr() const { return text_; }
    void SetTimeStr(std::string_view text);

    // TimeInt: the value in 1/100 s. Setting it shows the value and puts the caret at 0.
    int TimeInt() const { return value_; }
    void SetTimeInt(int value);

    // TimeFormat: setting it shows the layout's empty text; the value is kept.
    TtsTimeEditFormat TimeFormat() const { return format_; }
    void SetTimeFormat(TtsTimeEditFormat format);

    // AutoEnter: moving past the last position ends the entry.
    bool AutoEnter() const { return autoEnter_; }
    void SetAutoEnter(bool on) { autoEnter_ = on; }

    int MaxLength() const { return TimeEditLayoutOf(format_).maxLength; }
    int Caret() const { return caret_; }
    // Places the caret (a mouse click); clamped to the text.
    void SetCaret(int position);
    void CursorToStart() { caret_ = 0; }

    // The layout's reading and writing of a value.
    int StrToTimeMS(std::string_view text) const;
    std::string IntMSToString(int value) const;

    // Applies one key; `digit` is the digit character for TimeEditKey::Digit.
    TimeEditOutcome HandleKey(TimeEditKey key, char digit = 0);

private:
    bool IsSeparator(int position) const;
    TimeEditOutcome MoveRight(int from);
    void MoveLeft();
    TimeEditOutcome TypeDigit(char digit);

    TtsTimeEditFormat format_;
    std::string text_;
    int value_ = 0;
    int caret_ = 0;
    bool autoEnter_ = false;
};

}  // namespace orv
