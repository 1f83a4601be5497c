// BackupReplay ("Read from &file"): sends readouts read back from a raw backup file through the readout flow,
// one after another with a pause, or asking before each card when the pause is negative. Lines that cannot be
// read are skipped with a log line naming the line number.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tessil/flow/backup_file.h"
#include "tessil/flow/readout_flow.h"
#include "tessil/station/guarded_timer.h"
#include "tessil/station/station_port.h"

namespace orv {

class BackupReplay {
public:
    enum class Answer { Send, Skip, Stop };
    // Asked before each card when the delay is negative ("Next:" + card); answer may be called later.
    using Ask = std::function<void(int32_t card, std::function<void(Answer)> answer)>;

    BackupReplay(ReadoutFlow& flow, StationTimer& timer) : flow_(flow), timer_(timer) {}
    // The readouts of the lines whose card is in cards (all lines when cards is empty); broken lines are logged.
    std::vector<TResultRecord> Select(const std::vector<BackupLine>& lines, const std::vector<int32_t>& cards);

    // Switches the station off, marks the day files as read ("RU") and sends the records; done runs after the
    // last one was handed to the flow (or the replay was stopped), with the date part restored.
    void Start(std::vector<TResultRecord> records, int delayMs, Ask ask, std::function<void()> done);
    void Stop();
    bool Running() const { return running_; }
    int Sent() const { return sent_; }

private:
    void Next();
    void Finish();

    ReadoutFlow& flow_;
    GuardedTimer timer_;  // dropped with this object, its waits with it
    std::vector<TResultRecord> records_;
    size_t next_ = 0;
    int delayMs_ = 0;
    int sent_ = 0;
    Ask ask_;
    std::function<void()> done_;
    bool running_ = false;
    std::string savedDate_;
};

}  // namespace orv
