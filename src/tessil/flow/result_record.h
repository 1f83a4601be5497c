// The result record: one runner's readout as Tessil sends it to the data server, or the server's evaluated answer
// as Tessil shows and prints it. The reply's further integers (leg lengths) travel beside it in ResultReply.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

inline constexpr int kMaxRecordPunches = 192;

// One punch of a readout (Mark '?') or one control entry of a reply (Mark '+', '-' or '?').
struct RecordPunch {
    int Code = 0;
    int32_t Time = 0;  // seconds
    char Mark = '?';

    bool operator==(const RecordPunch&) const = default;
};

struct TResultRecord {
    std::string Name;        // first and last name (reply), at most 60 characters
    int32_t CardNumber = 0;
    int32_t RunnerNumber = 0;
    std::string ClassName;   // at most 15 characters
    std::string Club;        // at most 30 characters
    int32_t StartTime = 0;   // seconds
    int32_t FinishTime = 0;  // seconds
    uint8_t StartFraction = 0;   // readout: tenths of the card time; reply: hundredths
    uint8_t FinishFraction = 0;
    std::string ResultText;  // at most 10 characters
    int32_t StatusCode = 0;
    std::vector<RecordPunch> Punches;  // PunchCount = Punches.size(), at most 192
    bool RentalCard = false;
    uint8_t CardKind = 0;

    int PunchCount() const { return static_cast<int>(Punches.size()); }
    bool operator==(const TResultRecord&) const = default;
};

// A parsed "S" reply: the record, the further integers that followed the control entries and the server's
// note (a last field that is text, for example "Already read at 11:42:10"), shown and printed on the ticket.
struct ResultReply {
    TResultRecord record;
    std::vector<int32_t> extra;
    std::string note;
};

}  // namespace orv
