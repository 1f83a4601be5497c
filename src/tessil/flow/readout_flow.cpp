// ReadoutFlow: card handling, sending through the outbox, replies, multi-chip, open course, backup memory.
#include "tessil/flow/readout_flow.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

#include "common/printf_text.h"
#include "common/si_time_text.h"
#include "tessil/card/day_time.h"
#include "tessil/flow/memory_mark.h"
#include "tessil/flow/open_course.h"
#include "tessil/flow/readout_protocol.h"
#include "tessil/station/sportident_data.h"

namespace orv {

// client_ and files_ read fields of settings_ after it is moved, so settings_ must stay declared
// before them. files_ starts on the clock's current day, and Open computes it again.
ReadoutFlow::ReadoutFlow(FlowSettings settings, AsyncLineTransport& transport, StationTimer& timer, const Clock& clock)
    : settings_(std::move(settings)),
      timer_(timer),
      clock_(clock),
      client_(transport, timer, settings_.replyMs),
      files_(settings_.workDir, DayDatePart(clock.Now())) {
    client_.SetServer(settings_.host, settings_.port);
    client_.events.log = [this](const std::string& s) { AddLog(s); };
    client_.events.answered = [this](const PendingReadout& p, const ResultReply& r) { OnAnswered(p, r); };
    client_.events.refused = [this](const PendingReadout& p, const std::string& t) { OnRefused(p, t); };
    client_.events.stateChanged = [this] { UpdateStatus(); };
    client_.events.eventInfo = [this](const EventInfo&) { UpdateStatus(); };
    client_.events.testResult = [this](const std::string& t) {
        if (observer.testResult) observer.testResult(t);
    };
}

ReadoutFlow::~ReadoutFlow() {
    AttachStation(nullptr);
}

// ---------------------------------------------------------------- station events

void ReadoutFlow::AttachStation(TSportIdentData* station) {
    if (station_) {
        station_->OnActiveState = nullptr;
        station_->OnChangeMode = nullptr;
        station_->OnBSMSysData = nullptr;
        station_->OnStationInfo = nullptr;
        station_->OnSIMessage = nullptr;
        station_->OnSICardData = nullptr;
        station_->OnSIPunch = nullptr;
        station_->OnAllPunches = nullptr;
        station_->OnChangeState = nullptr;
    }
    station_ = station;
    if (!station_) return;
    // Every switch on or off bumps activation_, which disarms a pending WatchForStation check.
    // After switching on, the answers chain through OnChangeMode, ReadBSMSysData, OnBSMSysData,
    // ReadSystemInfo and OnStationInfo, and each step counts as an answer.
    station_->OnActiveState = [this](bool active) {
        ++activation_;
        if (!active) {
            status_.stationSilent = false;
            return;
        }
        station_->SetDirectMode();
        WatchForStation();
    };
    station_->OnChangeMode = [this](uint8_t) {
        StationAnswered();
        station_->ReadBSMSysData();
    };
    station_->OnBSMSysData = [this](const TBSMSystemData& d) {
        StationAnswered();
        station_->ReadSystemInfo(d.ModelNibble < 7 ? 1 : 0);
    };
    station_->OnStationInfo = [this](const TStationInfo& info) {
        StationAnswered();
        OnStationInfo(info);
    };
    station_->OnSIMessage = [this](const std::string& m) { AddLog(m); };
    station_->OnSICardData = [this](const TSIKaart& card) {
        StationAnswered();
        HandleCard(card);
    };
    station_->OnSIPunch = [this](const TPunchOut& p, bool) {
        StationAnswered();
        AddLog(PrintfText("%7d %4d %s", p.CardNumber, int(p.Code), FormatClock(-1, p.Time).c_str()));
    };
    station_->OnAllPunches = [this] {
        // During a backup read, the end of each block's punches asks for the next block.
        if (readingMemory_) ContinueMemory();
    };
    station_->OnChangeState = [this](TReadStatus s) {
        // Bad data ends the memory read instead of asking for further blocks.
        if (s == TReadStatus::BadData && readingMemory_) {
            StopMemory();
            AddLog("Backup memory reading stopped: bad data from the station");
        }
        if (observer.stationStatus) observer.stationStatus(s);
    };
}

// A port with nothing on it (the wrong port, the station unplugged or switched off) stays silent: the
// station is asked for its mode when it is switched on, and no answer in time is said in the log and the status.
void ReadoutFlow::WatchForStation() {
    // Example: if activation_ is 4 when the check is armed and the station is switched off and on
    // again before kStationAnswerMs, activation_ becomes 6. The old check then does nothing and
    // the new one counts.
    stationAnswered_ = false;
    const int activation = activation_;
    timer_.After(kStationAnswerMs, [this, activation] {
        if (activation != activation_ || stationAnswered_ || !station_ || !station_->Active()) return;
        status_.stationSilent = true;
        AddLog("No station answers on " + station_->ComPort +
               ": check that the station is connected and switched on, and that this is its port");
        if (observer.status) observer.status(status_);
    });
}

void ReadoutFlow::StationAnswered() {
    stationAnswered_ = true;
    // The log line is written only on the change from silent to answering, not on every answer.
    if (!status_.stationSilent) return;
    status_.stationSilent = false;
    AddLog("The station on " + station_->ComPort + " answers");
    if (observer.status) observer.status(status_);
}

void ReadoutFlow::OnStationInfo(const TStationInfo& info) {
    AddLog(" SPORTident:" + std::to_string(info.Serial) + " Extended: " + (info.Extended ? "True" : "False"));
    if (info.AutoSend) {
        const std::string w = "WARNING! SIMaster Auto send is enabled! ";
        AddLog(w);
        if (observer.warning) observer.warning(w);
    }
    // A read the user asked for goes through the whole memory from 0x100. Otherwise only the part
    // past this station's mark is read.
    if (readFromMemory_) {
        AddLog("Reading from station backup-memory " + std::to_string(info.BackupPointer));
        StartMemory(info, 0x100);
    } else {
        CatchUp(info);
    }
}

// A readout station keeps every card it reads in its backup memory. What lies past the mark of this station was
// read while the station program was not running, or while it ran and handled it already: the memory is read from
// the mark, and the cards not among the day's raw backup lines are sent. Without a mark (a first start in this
// working folder) the station's pointer becomes the mark.
void ReadoutFlow::CatchUp(const TStationInfo& info) {
    // Multi-chip and stations that are not readout stations do no catch-up.
    if (!station_ || !info.IsReadout || settings_.multiChip) return;
    try {
        MemoryMark marks(settings_.workDir);
        const std::optional<uint32_t> mark = marks.Get(info.Serial);
        if (mark && *mark == info.BackupPointer) return;
        // A missing mark, or one outside 0x100 to the pointer, cannot be read from, so the pointer
        // becomes the mark and nothing is read. Example: with mark 0x2000 and pointer 0x2400,
        // memory is read from 0x2000 up to 0x2400.
        if (!mark || *mark < 0x100 || *mark > info.BackupPointer) {
            marks.Set(info.Serial, info.BackupPointer);
            return;
        }
        AddLog("Comparing the station's memory from " + std::to_string(*mark) + " to " +
               std::to_string(info.BackupPointer) + " with the cards read here");
        catchUp_ = true;
        recovered_ = 0;
        StartMemory(info, *mark);
    } catch (const std::exception& e) {
        AddLog(e.what());
    }
}

// Whether the card is among the day's raw backup lines (it was handled before).
bool ReadoutFlow::HandledBefore(const TSIKaart& card) const {
    // The whole day's backup file is read again on every call, so this happens once for each card
    // met during catch-up.
    std::ifstream in(files_.BackupPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return RawLineSeen(text.str(), RawBackupLine(0, RecordFromCard(card), card.Check.Time));
}

void ReadoutFlow::MemoryEnded() {
    AddLog("End of backup memory");
    // The mark is saved only after reading a readout station's memory. It is set to the pointer
    // taken at the start, which is where the next catch-up begins.
    if (!memoryReadout_) return;
    try {
        MemoryMark(settings_.workDir).Set(memorySerial_, memoryPointer_);
    } catch (const std::exception& e) {
        AddLog(e.what());
    }
    if (catchUp_)
        AddLog(std::to_string(recovered_) +
               " card(s) read while the station program was not running, recovered from the station's memory");
    catchUp_ = false;
}

// ---------------------------------------------------------------- life

void ReadoutFlow::Open() {
    // Recomputing the day files lets a reopen after midnight use the new day's files.
    files_ = DayFiles(settings_.workDir, DayDatePart(clock_.Now()));
    if (settings_.loadLog) {
        const std::vector<std::string> saved = files_.LoadLog();
        // Close saves log_ newest first. Inserting the loaded lines reversed at the front restores
        // oldest-first order ahead of any lines logged since.
        log_.insert(log_.begin(), saved.rbegin(), saved.rend());
    }
    files_.OpenBackup();
    // The old outbox must release its lock before the new one is made; otherwise the new one finds
    // the lock held and throws.
    outbox_.reset();  // a reopen: the journal (and its lock) is taken up anew
    outbox_ = std::make_unique<Outbox>((settings_.workDir.empty() ? std::string(".") : settings_.workDir) + "/" +
                                       Outbox::kFileName);
    if (outbox_->DamagedLines() > 0)
        AddLog("Outbox: " + std::to_string(outbox_->DamagedLines()) + " damaged line(s) left out");
    // The station is left switched off here; Start switches it on afterwards.
    if (station_ && station_->Active()) station_->SetActive(false);
    open_ = true;
    status_.eventTitle = "-";
    if (outbox_->Size() > 0) {
        AddLog(std::to_string(outbox_->Size()) + " readout(s) from before wait for the server");
        quietWaiting_ = true;  // one line for all of them, not one per readout
        // Journal ids are kept, so an answer or refusal removes the matching journal entry.
        for (const OutboxEntry& e : outbox_->Waiting()) client_.Submit({e.id, e.card, e.line});
        quietWaiting_ = false;
    }
    client_.Connect();
    UpdateStatus();
}

void ReadoutFlow::Close() {
    if (!open_) return;
    open_ = false;
    // Memory reading and the station stop before the server link goes. A log save error is added
    // to log_ after the save, so it is not in the saved file.
    StopMemory();
    if (station_ && station_->Active()) station_->SetActive(false);
    client_.Disconnect();
    files_.CloseBackup();
    if (settings_.saveLog) {
        try {
            files_.SaveLog(std::vector<std::string>(log_.rbegin(), log_.rend()));
        } catch (const std::exception& e) {
            AddLog(e.what());
        }
    }
}

void ReadoutFlow::Reconnect() { client_.Connect(); }

void ReadoutFlow::SwitchStationOff() {
    StopMemory();
    if (station_ && station_->Active()) station_->SetActive(false);
}

void ReadoutFlow::TestConnection(const std::string& host, int port) {
    status_.eventTitle.clear();
    client_.TestConnection(host, port);
}

void ReadoutFlow::SetServer(const std::string& host, int port) {
    settings_.host = host;
    settings_.port = port;
    client_.SetServer(host, port);
}

// ---------------------------------------------------------------- log, memo, status

void ReadoutFlow::AddLog(const std::string& line) {
    log_.push_back(line);
    if (observer.log) observer.log(line);
}

void ReadoutFlow::SetMemo(std::vector<std::string> lines) {
    memo_ = std::move(lines);
    if (observer.dataMemo) observer.dataMemo(memo_);
}

void ReadoutFlow::UpdateStatus() {
    // The fresh status is compared with status_, and observers hear only of changes. Example:
    // waiting going from 2 to 3 while not registered logs "3 readout(s) wait for the server".
    // Dropping to 0 logs nothing.
    FlowStatus s = status_;
    s.connected = client_.IsConnected();
    s.registered = client_.Registered();
    s.serverFull = client_.ServerFull();
    s.waiting = client_.Waiting();
    if (client_.HasEvent()) s.eventTitle = client_.Event().title;
    s.readingMemory = readingMemory_;
    if (s == status_) return;
    const bool moreWaiting = s.waiting != status_.waiting && s.waiting > 0 && !s.registered && !quietWaiting_;
    status_ = s;
    if (moreWaiting) AddLog(std::to_string(s.waiting) + " readout(s) wait for the server");
    if (observer.status) observer.status(status_);
}

// ---------------------------------------------------------------- cards

void ReadoutFlow::HandleCard(const TSIKaart& card) {
    // The reprint and extra data belong to the previous card, and any path below may leave them
    // unset.
    reprint_ = false;
    extra_.clear();
    if (!IsValidCardNumber(card.CardKind, card.CardNumber)) {
        if (station_) station_->SetStatus(TReadStatus::ReadError);
        AddLog("Card number " + std::to_string(card.CardNumber) + " is not valid");
        // An invalid card still advances the memory read, so the read does not stall on it.
        if (readingMemory_) ContinueMemory();
        return;
    }
    if (catchUp_ && readingMemory_) {
        // During catch-up, cards already in the day's backup lines are skipped, and only the
        // others are sent and counted.
        if (HandledBefore(card)) {
            ContinueMemory();
            return;
        }
        ++recovered_;
        AddLog("Card " + std::to_string(card.CardNumber) +
               " was read while the station program was not running: sending it");
    }
    TResultRecord r = RecordFromCard(card);
    if (card.CardKind == 0) AddLog("WARNING! SIMaster Auto send is enabled! ");
    if (settings_.multiChip) {
        // In multi-chip mode cards are only collected; MultiChipSend sends the combined record.
        const MultiChip::AddResult added = chips_.Add(card, Zero());
        if (added == MultiChip::AddResult::Added) SetMemo(chips_.Memo());
        NotifyMultiChip(MultiChip::Text(added));
        if (readingMemory_) ContinueMemory();
        return;
    }
    std::vector<std::string> memo{"SI:" + std::to_string(card.CardNumber), "F :" + FormatClock(-1, card.Finish.Time)};
    for (const RecordPunch& p : r.Punches) memo.push_back(PrintfText("%3d %s", p.Code, FormatClock(-1, p.Time).c_str()));
    SetMemo(std::move(memo));
    // The raw line is written before sending or scoring, so the card is in the backup file even if
    // the outbox write fails, and a later catch-up finds it.
    WriteRawLine(r, card.Check.Time);
    // With zarn on and a start time in the record, the result is made here and written locally
    // instead of being sent to the server.
    if (settings_.zarn && ToDayTime(0, r.StartTime, r.CardKind) != NoTime) {
        const OpenCourseResult oc = MakeOpenCourseResult(r, Zero());
        try {
            files_.AppendZarn(oc.line);
        } catch (const std::exception& e) {
            AddLog(e.what());
        }
        AddLog(oc.logLine);
        lastPrinted_ = ResultReply{oc.ticket, {}, {}};
        reprint_ = true;
        if (observer.openCourse) observer.openCourse(oc.ticket);
    } else {
        Send(r);
    }
    if (readingMemory_) ContinueMemory();
}

void ReadoutFlow::WriteRawLine(const TResultRecord& record, int32_t checkTime) {
    try {
        files_.AppendBackup(RawBackupLine(station_ ? station_->ControlStation() : 0, record, checkTime));
    } catch (const std::exception& e) {
        AddLog(e.what());
    }
}

void ReadoutFlow::SendRecord(const TResultRecord& record) { Send(record); }

void ReadoutFlow::Send(const TResultRecord& record) {
    lastSent_ = record;
    const std::string line = BuildReadoutLine(record);
    // id 0 is never added to the journal, and OnAnswered and OnRefused skip Remove for it. Such a
    // readout is still sent, but it does not survive a restart.
    uint64_t id = 0;  // 0: not in the outbox (it could not be written)
    if (outbox_) {
        try {
            id = outbox_->Add(record.CardNumber, line);
        } catch (const std::exception& e) {
            AddLog(std::string("Outbox: ") + e.what());
        }
    }
    client_.Submit({id, record.CardNumber, line});
}

void ReadoutFlow::OnAnswered(const PendingReadout& p, const ResultReply& reply) {
    // Answered and refused readouts both leave the journal, so a refused one is not sent again
    // after a restart.
    if (outbox_ && p.id != 0) {
        try {
            outbox_->Remove(p.id);
        } catch (const std::exception& e) {
            AddLog(std::string("Outbox: ") + e.what());
        }
    }
    lastPrinted_ = reply;
    reprint_ = true;
    extra_ = reply.extra;
    ShowReply(reply);
    if (observer.answered) observer.answered(reply);
    if (station_) station_->SetStatus(TReadStatus::DataOK);
}

void ReadoutFlow::OnRefused(const PendingReadout& p, const std::string& text) {
    if (outbox_ && p.id != 0) {
        try {
            outbox_->Remove(p.id);
        } catch (const std::exception& e) {
            AddLog(std::string("Outbox: ") + e.what());
        }
    }
    if (observer.errorReply) observer.errorReply(text);
}

void ReadoutFlow::ShowReply(const ResultReply& reply) {
    const TResultRecord& r = reply.record;
    // Memo layout: name, class, card\runner number, start, finish and result in angle brackets,
    // then one line per punch and the note.
    std::vector<std::string> memo{r.Name,
                                  r.ClassName,
                                  std::to_string(r.CardNumber) + "\\" + std::to_string(r.RunnerNumber),
                                  FormatClock(-1, r.StartTime),
                                  FormatClock(-1, r.FinishTime),
                                  "<" + r.ResultText + ">"};
    for (const RecordPunch& p : r.Punches)
        memo.push_back(PrintfText("%3d%c %8s ", p.Code, p.Mark, FormatClock(-1, p.Time).c_str()));
    if (!reply.note.empty()) memo.push_back(reply.note);
    SetMemo(std::move(memo));
    if (!reply.note.empty()) AddLog(std::to_string(r.CardNumber) + ": " + reply.note);
    if (r.RentalCard) {
        AddLog("!! RENT !!" + std::to_string(r.CardNumber));
        if (observer.rentalCard) observer.rentalCard(r.CardNumber);
    }
    AddLog(PrintfText("%7d %5d %10s %s %s", r.CardNumber, r.RunnerNumber, r.ResultText.c_str(), r.ClassName.c_str(),
                      r.Name.c_str()));
}

// ---------------------------------------------------------------- multi-chip

void ReadoutFlow::NotifyMultiChip(const std::string& message) {
    if (!observer.multiChip) return;
    MultiChipView v;
    // An explicit message wins. Otherwise the label comes from the chips, or is empty when none
    // are collected.
    v.label = message.empty() ? (chips_.Empty() ? std::string() : chips_.Label()) : message;
    for (const MultiChip::Chip& c : chips_.Chips()) v.cards.push_back(c.card);
    v.sendEnabled = !chips_.Empty();
    v.message = message;
    observer.multiChip(v);
}

void ReadoutFlow::MultiChipClear() {
    chips_.Clear();
    NotifyMultiChip("");
}

void ReadoutFlow::MultiChipSend() {
    if (chips_.Empty()) return;
    const TResultRecord r = chips_.Combined();
    // The combined record uses its start time as the check time of its raw line.
    WriteRawLine(r, r.StartTime);
    Send(r);
    // The chips are cleared after Send, so each combination is sent once.
    chips_.Clear();
    NotifyMultiChip("");
}

// ---------------------------------------------------------------- backup memory

void ReadoutFlow::SetReadFromMemory(bool on) {
    readFromMemory_ = on;
    // Switching the option off also ends a read in progress.
    if (!on) StopMemory();
}

bool ReadoutFlow::MemoryReadout() const {
    // This dereferences station_; every caller has checked it first.
    const TSIBackupType m = station_->BackupDataMode();
    return m == TSIBackupType::sibackReadOut || m == TSIBackupType::sibackReadOutEx;
}

// Example: a readout station with from 0x2000 and pointer 0x2040 gets a block of 0x40. In the Ex
// modes the address then steps back one block to 0x1FC0; in the other modes the end moves one
// block on to 0x2080. With from equal to the pointer, the block is 0 and the read ends at once.
void ReadoutFlow::StartMemory(const TStationInfo& info, uint32_t from) {
    if (!station_) return;
    memoryEnd_ = info.BackupPointer;
    memorySerial_ = info.Serial;
    memoryPointer_ = info.BackupPointer;
    memoryReadout_ = info.IsReadout;
    TSportIdentData& s = *station_;
    s.BackupAddress = from;
    s.BackupBlock = 128;
    if (MemoryReadout())
        s.BackupBlock = static_cast<uint8_t>(std::min<uint32_t>(128, memoryEnd_ > s.BackupAddress ? memoryEnd_ - s.BackupAddress : 0));
    if (s.BackupAddress + s.BackupBlock <= memoryEnd_ && s.BackupBlock != 0) {
        const TSIBackupType m = s.BackupDataMode();
        if (m == TSIBackupType::sibackReadOutEx || m == TSIBackupType::sibackControlEx) s.BackupAddress -= s.BackupBlock;
        else memoryEnd_ += s.BackupBlock;
        readingMemory_ = true;
        UpdateStatus();
        s.ReadFromBackup(true);
    } else {
        MemoryEnded();
        StopMemory();
    }
}

void ReadoutFlow::ContinueMemory() {
    if (!station_ || !readingMemory_) return;
    TSportIdentData& s = *station_;
    // Each read takes the next 128 bytes. For readout modes the block shrinks to what is left
    // before memoryEnd_, and reaching 0 ends the read.
    const uint32_t next = s.BackupAddress + 128;
    if (MemoryReadout()) s.BackupBlock = static_cast<uint8_t>(std::min<uint32_t>(128, next < memoryEnd_ ? memoryEnd_ - next : 0));
    if (s.BackupAddress + s.BackupBlock < memoryEnd_ && s.BackupBlock != 0) {
        s.ReadFromBackup(false);
    } else {
        MemoryEnded();
        StopMemory();
    }
}

void ReadoutFlow::StopMemory() {
    // readFromMemory_ is cleared only when a read was running, making a finished read one-shot. A
    // request made before the station answered is kept for the coming OnStationInfo.
    readFromMemory_ = readingMemory_ ? false : readFromMemory_;
    readingMemory_ = false;
    catchUp_ = false;
    UpdateStatus();
}

// ---------------------------------------------------------------- station port

void ReadoutFlow::PortLost(const std::string& reason) {
    // portLost stops repeated reports from starting more retry loops while one is already running.
    if (!station_ || status_.portLost) return;
    AddLog("Station port lost: " + reason + " (trying to open it again)");
    StopMemory();
    station_->SetActive(false);
    status_.portLost = true;
    if (observer.status) observer.status(status_);
    RetryPort();
}

void ReadoutFlow::RetryPort() {
    // Retries go on every kPortRetryMs until the port opens, the station is detached, or portLost
    // is cleared. Opening errors are ignored and Active() decides. A successful SetActive also
    // starts the station's answer check through OnActiveState.
    timer_.After(kPortRetryMs, [this] {
        if (!station_ || !status_.portLost) return;
        try {
            station_->SetActive(true);
        } catch (const std::exception&) {
        }
        if (station_->Active()) {
            status_.portLost = false;
            AddLog("Station port open again");
            if (observer.status) observer.status(status_);
        } else {
            RetryPort();
        }
    });
}

}  // namespace orv
