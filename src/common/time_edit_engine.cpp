// Key rules of the time entry control over the layout tables.
#include "common/time_edit_engine.h"

#include "common/time_format.h"

namespace orv {

TimeEditEngine::TimeEditEngine(TtsTimeEditFormat format)
    : format_(format), text_(TimeEditLayoutOf(format).emptyText) {}

// The text is only read for its value and then rewritten in the layout; in mss, mssk, msskt and
// xhmmss every text reads as 0.
void TimeEditEngine::SetTimeStr(std::string_view text) {
    SetTimeInt(StrToTimeMS(text));
}

void TimeEditEngine::SetTimeInt(int value) {
    value_ = value;
    // A negative value shows as "-", and the mss layouts drop leading minute zeros, so the text
    // can be shorter than the mask.
    text_ = IntMSToString(value);
    caret_ = 0;
}

void TimeEditEngine::SetTimeFormat(TtsTimeEditFormat format) {
    format_ = format;
    // The value is kept, so TimeInt and the shown text disagree until the next edit.
    text_ = std::string(TimeEditLayoutOf(format).emptyText);
    caret_ = 0;
}

void TimeEditEngine::SetCaret(int position) {
    const int end = static_cast<int>(text_.size());
    caret_ = position < 0 ? 0 : (position > end ? end : position);
}

int TimeEditEngine::StrToTimeMS(std::string_view text) const { return orv::StrToTimeMS(text, format_); }

std::string TimeEditEngine::IntMSToString(int value) const { return FormatTimeMS(value, format_); }

bool TimeEditEngine::IsSeparator(int position) const {
    const std::string_view mask = TimeEditLayoutOf(format_).mask;
    if (position < 0 || position >= static_cast<int>(mask.size())) return false;
    const char c = mask[position];
    // Positions are judged on the mask, not the text: any character other than 0..9 separates, and
    // a position outside the mask never does.
    return c < '0' || c > '9';
}

TimeEditOutcome TimeEditEngine::MoveRight(int from) {
    int next = from + 1;
    // At most one separator is skipped, and only when a position follows it: in "00:00.00", Right
    // from 1 lands on 3.
    if (IsSeparator(next) && next + 1 < static_cast<int>(text_.size())) ++next;
    // hhmmss has maxLength 8, so Right from 7 ends the entry, with ready set only when AutoEnter
    // is on.
    if (next >= MaxLength()) {
        TimeEditOutcome out;
        out.ready = autoEnter_;
        return out;  // the caret stays where it was
    }
    caret_ = next;
    return {};
}

void TimeEditEngine::MoveLeft() {
    int next = caret_ - 1;
    if (next < 0) return;
    if (IsSeparator(next) && next - 1 >= 0) --next;
    caret_ = next;
}

TimeEditOutcome TimeEditEngine::TypeDigit(char digit) {
    TimeEditOutcome out;
    int pos = caret_;
    if (IsSeparator(pos)) ++pos;
    // Mask characters are the highest digit allowed, compared as characters: in hhmmss
    // ("99:59.59") a 7 at position 3 is refused.
    const std::string_view mask = TimeEditLayoutOf(format_).mask;
    // A position past the text or the mask (a shortened text, or the caret at the end)
    // cannot take a digit.
    if (pos >= static_cast<int>(text_.size()) || pos >= static_cast<int>(mask.size()) || IsSeparator(pos) ||
        digit > mask[pos]) {
        out.beep = true;
        return out;
    }
    text_[pos] = digit;
    value_ = StrToTimeMS(text_);
    out.textChanged = true;
    // The caret goes onto the written digit first, so MoveRight steps on from it.
    caret_ = pos;
    out.ready = MoveRight(pos).ready;
    return out;
}

TimeEditOutcome TimeEditEngine::HandleKey(TimeEditKey key, char digit) {
    TimeEditOutcome out;
    switch (key) {
    case TimeEditKey::Backspace:
    case TimeEditKey::Delete:
        // Both keys clear the whole text, not one character, and the value is re-read from that
        // empty text.
        text_ = std::string(TimeEditLayoutOf(format_).emptyText);
        value_ = StrToTimeMS(text_);
        caret_ = 0;
        out.textChanged = true;
        break;
    case TimeEditKey::Enter:
        // Enter ends the entry with or without AutoEnter.
        out.ready = true;
        break;
    case TimeEditKey::Home:
        caret_ = 0;
        break;
    case TimeEditKey::Left:
        MoveLeft();
        break;
    case TimeEditKey::Right:
        out = MoveRight(caret_);
        break;
    case TimeEditKey::Digit:
        if (digit >= '0' && digit <= '9') return TypeDigit(digit);
        out.beep = true;
        break;
    case TimeEditKey::Other:
        out.beep = true;
        break;
    }
    return out;
}

}  // namespace orv
