// ReadoutFlow: what happens to every card read at Tessil, without a window. It receives the station component's
// events, checks each card, appends its raw backup line to the day's "_si.ssd", stores the readout in the
// durable outbox and hands it to the server client, writes open-course results, collects chips in multi-chip
// mode, reads the station's backup memory on request and keeps the log and the data memo as texts.
//
// How a window (or the headless `tessil-cli read`) drives it:
//   ReadoutFlow flow(settings, transport, timer, clock);   // transport: QtLineTransport; timer: QtStationTimer
//   flow.observer.log = ...;        // every log line, in the order it happens (the log shows newest on top)
//   flow.observer.dataMemo = ...;   // the data memo's whole new text
//   flow.observer.status = ...;     // connection, registration, readouts waiting, event title, memory reading
//   flow.observer.answered = ...;   // an "S" reply matched to its readout: print the ticket from it
//   flow.AttachStation(&station);   // takes over the component's events (see AttachStation)
//   flow.Open();                    // day files, log, outbox, connect
//   ... station.SetActive(true) ...
//   flow.Close();                   // station off, disconnect, files closed, log saved
// Everything runs on one thread; the transport and timer call back on it. Additions to this interface keep the
// existing members as they are.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/si_records.h"
#include "tessil/flow/day_files.h"
#include "tessil/flow/async_line_transport.h"
#include "tessil/flow/multi_chip.h"
#include "tessil/flow/outbox.h"
#include "tessil/flow/result_record.h"
#include "tessil/flow/server_client.h"
#include "tessil/station/guarded_timer.h"
#include "tessil/station/station_port.h"

namespace orv {

class TSportIdentData;

struct FlowSettings {
    std::string workDir = ".";  // day files and the outbox
    std::string host = "127.0.0.1";
    int port = 6001;
    bool zarn = false;          // open-course results for cards that carry a start time
    bool multiChip = false;     // collect several chips per runner
    int replyMs = 2000;         // the reply wait (ReadTime)
    bool saveLog = true;        // write the log to "_si.log" on Close
    bool loadLog = true;        // load "_si.log" on Open
};

struct FlowStatus {
    bool connected = false;
    bool registered = false;        // "si" answered: readouts go out
    bool serverFull = false;        // the server turned the station away (no free client place)
    size_t waiting = 0;             // readouts not yet answered (the outbox)
    std::string eventTitle = "-";
    bool readingMemory = false;     // the station's backup memory is being read
    bool portLost = false;          // the station's port went away and is being reopened
    bool stationSilent = false;     // the port is open but no station answered on it

    bool operator==(const FlowStatus&) const = default;
};

// The multi-chip panel: the label, the chips read so far and whether "S&end" is enabled.
struct MultiChipView {
    std::string label;
    std::vector<int32_t> cards;
    bool sendEnabled = false;
    std::string message;  // "SI already readed", "Max chips reached" or empty
};

class ReadoutFlow {
public:
    static constexpr int kPortRetryMs = 2000;
    // How long a station switched on may take to answer before the log says that none does.
    static constexpr int kStationAnswerMs = 2000;

    struct Observer {
        std::function<void(const std::string&)> log;                     // one new log line
        std::function<void(const std::vector<std::string>&)> dataMemo;  // the data memo's new text
        std::function<void(const FlowStatus&)> status;
        // The server answered a readout: record and further integers (leg lengths) for the ticket. Reprint is
        // enabled from here on with this record.
        std::function<void(const ResultReply&)> answered;
        // An open-course result to print (name "OpenCourse", times on the event day).
        std::function<void(const TResultRecord&)> openCourse;
        std::function<void(const std::string&)> errorReply;  // "E"/"ERR" for a readout: the error sound
        std::function<void(int32_t card)> rentalCard;        // the reply says rented card: the rental sound
        std::function<void(const std::string&)> warning;     // to show as an error message (auto send)
        std::function<void(const MultiChipView&)> multiChip;
        std::function<void(const std::string&)> testResult;  // outcome of TestConnection
        std::function<void(TReadStatus)> stationStatus;      // the station component's status changed
    };

    ReadoutFlow(FlowSettings settings, AsyncLineTransport& transport, StationTimer& timer, const Clock& clock);
    ~ReadoutFlow();
    ReadoutFlow(const ReadoutFlow&) = delete;
    ReadoutFlow& operator=(const ReadoutFlow&) = delete;

    Observer observer;

    // Takes over the station's OnActiveState, OnChangeMode, OnBSMSysData, OnStationInfo, OnSIMessage,
    // OnSICardData, OnSIPunch, OnAllPunches and OnChangeState (forwarded as observer.stationStatus).
    // OnCardNumber stays free for the window. nullptr detaches.
    void AttachStation(TSportIdentData* station);

    // Window show: day file names, the log, the raw backup file, the outbox (what it holds is sent again), the
    // connection. Throws OutboxError / std::runtime_error when the working folder cannot be written.
    void Open();
    // Window close: station off, disconnect, raw backup file closed, log saved.
    void Close();

    // The card handling (the station's OnSICardData).
    void HandleCard(const TSIKaart& card);
    // Sends a record as it is (backup replay): outbox, then the server.
    void SendRecord(const TResultRecord& record);

    // Multi-chip panel buttons.
    void MultiChipClear();
    void MultiChipSend();
    void SetMultiChip(bool on) { settings_.multiChip = on; }
    void SetZarn(bool on) { settings_.zarn = on; }

    // "Read from &memory": while on, the next station information starts reading the backup memory.
    void SetReadFromMemory(bool on);
    bool ReadFromMemory() const { return readFromMemory_; }

    // Closes the station's port (before a replay or sort).
    void SwitchStationOff();

    // The reconnect panel: connect now.
    void Reconnect();
    // The main window's "&Test connection".
    void TestConnection(const std::string& host, int port);
    void SetServer(const std::string& host, int port);

    // The station's port went away (unplugged): closes it and tries to open it again every kPortRetryMs.
    void PortLost(const std::string& reason);

    // Reprint: the record last printed (from the last reply or open-course result).
    bool CanReprint() const { return reprint_ && lastPrinted_.has_value(); }
    const std::optional<ResultReply>& LastPrinted() const { return lastPrinted_; }
    // "*Print": the last record sent, as sent.
    const std::optional<TResultRecord>& LastSent() const { return lastSent_; }

    const FlowStatus& Status() const { return status_; }
    const EventInfo& Event() const { return client_.Event(); }
    // The log, oldest line first (the log window and "_si.log" show the newest first).
    const std::vector<std::string>& Log() const { return log_; }
    const std::vector<std::string>& DataMemo() const { return memo_; }
    DayFiles& Files() { return files_; }
    ServerClient& Client() { return client_; }
    const Outbox* OutboxFile() const { return outbox_.get(); }
    const FlowSettings& Settings() const { return settings_; }

    // Inserts a line into the log (also used by the backup replay).
    void AddLog(const std::string& line);

private:
    void SetMemo(std::vector<std::string> lines);
    void UpdateStatus();
    void Send(const TResultRecord& record);
    void WriteRawLine(const TResultRecord& record, int32_t checkTime);
    void ShowReply(const ResultReply& reply);
    void OnAnswered(const PendingReadout& p, const ResultReply& reply);
    void OnRefused(const PendingReadout& p, const std::string& text);
    void OnStationInfo(const TStationInfo& info);
    void StartMemory(const TStationInfo& info, uint32_t from);
    void CatchUp(const TStationInfo& info);
    bool HandledBefore(const TSIKaart& card) const;
    void MemoryEnded();
    void ContinueMemory();
    void StopMemory();
    bool MemoryReadout() const;
    void NotifyMultiChip(const std::string& message);
    void RetryPort();
    void WatchForStation();
    void StationAnswered();
    int32_t Zero() const { return client_.HasEvent() ? client_.Event().zeroTime : 0; }

    FlowSettings settings_;
    GuardedTimer timer_;  // dropped with this object, its waits with it
    const Clock& clock_;
    ServerClient client_;
    std::unique_ptr<Outbox> outbox_;
    DayFiles files_;
    TSportIdentData* station_ = nullptr;
    FlowStatus status_;
    std::vector<std::string> log_;   // oldest first
    std::vector<std::string> memo_;
    MultiChip chips_;
    std::optional<ResultReply> lastPrinted_;
    std::optional<TResultRecord> lastSent_;
    std::vector<int32_t> extra_;
    bool reprint_ = false;
    bool readFromMemory_ = false;
    bool readingMemory_ = false;
    uint32_t memoryEnd_ = 0;
    uint32_t memorySerial_ = 0;   // the station whose memory is read, and its pointer when reading began
    uint32_t memoryPointer_ = 0;
    bool memoryReadout_ = false;
    bool catchUp_ = false;        // reading what was read while the station program was not running
    int recovered_ = 0;
    bool open_ = false;
    bool quietWaiting_ = false;  // resending the outbox at Open: no line per readout
    int activation_ = 0;         // bumped each time the station is switched on or off
    bool stationAnswered_ = false;
};

}  // namespace orv
