// Multi-chip collection and the combined readout.
#include "tessil/flow/multi_chip.h"

#include <algorithm>

#include "tessil/card/day_time.h"

namespace orv {

MultiChip::AddResult MultiChip::Add(const TSIKaart& card, int32_t zero) {
    // Cards with a negative number are never refused as already read.
    for (const Chip& c : chips_)
        if (card.CardNumber >= 0 && c.card == card.CardNumber) return AddResult::AlreadyRead;
    // The duplicate check comes first, so re-reading a card when 5 chips are held reports
    // AlreadyRead, not Full.
    if (static_cast<int>(chips_.size()) >= kMaxChips) return AddResult::Full;
    // The punch list is reset only by the first chip; later chips append to it.
    if (chips_.empty()) punches_.clear();
    const int kind = card.CardKind;
    chips_.push_back({card.CardNumber, ToDayTime(zero, card.Start.Time, kind), ToDayTime(zero, card.Check.Time, kind),
                      ToDayTime(zero, card.Finish.Time, kind)});
    // Card punches are read from index 1. Once 191 are collected, later punches and chips add no
    // more punches, but the chip itself is still recorded.
    for (int i = 1; i <= card.PunchTotal() && punches_.size() < kMaxPunches; ++i) {
        const TSIPunch& p = card.Punches[static_cast<size_t>(i)];
        int32_t t = ToDayTime(zero, p.Time, kind);
        // Kind-5 punches beyond the 30th carry no time: place them after the 30th entry of the list.
        if (kind == 5 && i >= 31) t = (punches_.size() >= 30 ? punches_[29].Time : 0) + (i - 30) * 6000;
        punches_.push_back({p.Code, t, '?'});
    }
    return AddResult::Added;
}

TResultRecord MultiChip::Combined() const {
    TResultRecord r;
    // With no chips, the default record is returned.
    if (chips_.empty()) return r;
    r.CardNumber = chips_.front().card;
    r.StartTime = NoTime;
    r.FinishTime = NoTime;
    for (const Chip& c : chips_) {
        r.CardNumber = std::min(r.CardNumber, c.card);
        // NoTime is skipped when choosing the earliest start and the latest finish. If every chip
        // lacks a time, the result stays NoTime.
        if (c.start != NoTime && (r.StartTime == NoTime || c.start < r.StartTime)) r.StartTime = c.start;
        if (c.finish != NoTime && (r.FinishTime == NoTime || c.finish > r.FinishTime)) r.FinishTime = c.finish;
    }
    r.CardKind = 6;
    r.Punches = punches_;
    // The stable sort keeps punches with equal times in the order they were added.
    std::stable_sort(r.Punches.begin(), r.Punches.end(),
                     [](const RecordPunch& a, const RecordPunch& b) { return a.Time < b.Time; });
    return r;
}

void MultiChip::Clear() {
    chips_.clear();
    punches_.clear();
}

std::string MultiChip::Label() const { return "SI-cards read:" + std::to_string(chips_.size()); }

std::vector<std::string> MultiChip::Memo() const {
    std::vector<std::string> memo{"==SI= * ===="};
    for (size_t i = 0; i < chips_.size(); ++i) memo.push_back(std::to_string(i + 1) + " " + std::to_string(chips_[i].card));
    memo.push_back("nr #= " + std::to_string(punches_.size()));
    return memo;
}

// Added has no text and returns "".
const char* MultiChip::Text(AddResult r) {
    switch (r) {
        case AddResult::AlreadyRead: return "SI already readed";
        case AddResult::Full: return "Max chips reached";
        case AddResult::Added: break;
    }
    return "";
}

}  // namespace orv
