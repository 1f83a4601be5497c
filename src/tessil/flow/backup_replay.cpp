// Backup replay.
#include "tessil/flow/backup_replay.h"

#include <algorithm>


namespace orv {

// Broken lines are logged before the card filter is applied, so they are reported even when cards
// names other cards. The output keeps file order.
std::vector<TResultRecord> BackupReplay::Select(const std::vector<BackupLine>& lines, const std::vector<int32_t>& cards) {
    std::vector<TResultRecord> out;
    for (const BackupLine& l : lines) {
        if (!l.record) {
            flow_.AddLog("Backup file line " + std::to_string(l.lineNumber) + " skipped: " + l.error);
            continue;
        }
        if (!cards.empty() && std::find(cards.begin(), cards.end(), l.record->CardNumber) == cards.end()) continue;
        out.push_back(*l.record);
    }
    return out;
}

// The date part is saved before MarkRead, so day files written during the replay get "RU" names
// and Finish can restore the original.
void BackupReplay::Start(std::vector<TResultRecord> records, int delayMs, Ask ask, std::function<void()> done) {
    records_ = std::move(records);
    next_ = 0;
    sent_ = 0;
    delayMs_ = delayMs;
    ask_ = std::move(ask);
    done_ = std::move(done);
    running_ = true;
    flow_.SwitchStationOff();
    savedDate_ = flow_.Files().DatePart();
    flow_.Files().MarkRead();
    flow_.AddLog("Replay of " + std::to_string(records_.size()) + " readout(s) from the backup file");
    Next();
}

void BackupReplay::Stop() {
    if (running_) Finish();
}

void BackupReplay::Next() {
    if (!running_) return;
    if (next_ >= records_.size()) {
        Finish();
        return;
    }
    const size_t index = next_;
    // Guarded: the operator may answer after the replay is gone.
    auto send = timer_.Guard([this, index](Answer a) {
        // Comparing index with next_ drops a second answer for the same card, and any answer left
        // over from an earlier Start.
        if (!running_ || index != next_) return;
        if (a == Answer::Stop) {
            Finish();
            return;
        }
        if (a == Answer::Send) {
            flow_.SendRecord(records_[index]);
            ++sent_;
        }
        ++next_;
        Next();
    });
    // A negative delay asks before each card. Without an ask callback, every card is sent at once.
    if (delayMs_ < 0) {
        if (ask_) ask_(records_[index].CardNumber, send);
        else send(Answer::Send);
    } else {
        // A delay of zero or more always answers Send after the pause, so Skip and Stop come only
        // from ask.
        timer_.After(delayMs_, [send] { send(Answer::Send); });
    }
}

void BackupReplay::Finish() {
    running_ = false;
    flow_.Files().SetDatePart(savedDate_);
    flow_.AddLog("Replay done: " + std::to_string(sent_) + " readout(s) sent");
    if (done_) {
        // done_ is moved out before the call, so done may start a new replay without its own
        // callback being wiped.
        auto done = std::move(done_);
        done_ = nullptr;
        done();
    }
}

}  // namespace orv
