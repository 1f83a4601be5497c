// MultiChip: several cards (at most 5) read for one runner and sent as one readout. Each chip's times are put
// onto the event day; the punches of all chips form one list (at most 191), sorted by time when sent.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/si_records.h"
#include "tessil/flow/result_record.h"

namespace orv {

class MultiChip {
public:
    static constexpr int kMaxChips = 5;
    static constexpr size_t kMaxPunches = 191;

    struct Chip {
        int32_t card = 0;
        int32_t start = NoTime, check = NoTime, finish = NoTime;
    };

    enum class AddResult { Added, AlreadyRead, Full };

    // Adds a card with the event's zero time (seconds).
    AddResult Add(const TSIKaart& card, int32_t zero);
    // The combined readout: smallest card number, earliest start, latest finish, kind 6, punches by time.
    TResultRecord Combined() const;
    void Clear();

    const std::vector<Chip>& Chips() const { return chips_; }
    const std::vector<RecordPunch>& Punches() const { return punches_; }
    bool Empty() const { return chips_.empty(); }
    // "SI-cards read:" + the chip count.
    std::string Label() const;
    // The data memo while chips are collected.
    std::vector<std::string> Memo() const;
    // Texts shown when a card is refused.
    static const char* Text(AddResult r);

private:
    std::vector<Chip> chips_;
    std::vector<RecordPunch> punches_;
};

}  // namespace orv
