// Sorting and totals over days of the class window.
#include "vocamo/model/speaker_order.h"

#include <algorithm>

#include "vocamo/model/speaker_time.h"

namespace orv {

namespace {

// A result key: a key of 0 or below is no result and counts as larger than every result.
int64_t ResultKey(TimeValue value) { return value > 0 ? value : int64_t{1} << 40; }

}  // namespace

void SortByStart(std::vector<tIndivTulemus>& entries) {
    ExchangeSortOnKey(entries, [](const tIndivTulemus& e) { return e.start; });
}

// ResultKey maps a total of 0 or below to 2^40, which sends entries without a result behind every
// timed and status entry.
void SortByTotal(std::vector<tIndivTulemus>& entries) {
    ExchangeSortOnKey(entries, [](const tIndivTulemus& e) { return ResultKey(e.total); });
}

void SortByTotalOverDays(std::vector<tIndivTulemus>& entries) {
    ExchangeSortOnKey(entries, [](const tIndivTulemus& e) { return ResultKey(e.totalOverDays); });
}

// Linear search; the first record with the number wins, and kNoTime comes back when none matches.
TimeValue EarlierTotal(const std::vector<tSummaTulemus>& sums, int number) {
    for (const auto& s : sums)
        if (s.number == number) return s.earlierTotal;
    return kNoTime;
}

void ComputeTotalsOverDays(std::vector<tIndivTulemus>& entries, std::vector<tSummaTulemus>& sums, int day,
                           int digits) {
    // On day 1 the records grow to one per entry and are matched by position, their numbers
    // overwritten. The vector never shrinks.
    if (day <= 1 && sums.size() < entries.size()) sums.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        tIndivTulemus& e = entries[i];
        tSummaTulemus* record = nullptr;
        if (day <= 1) {
            e.totalOverDays = e.total;
            record = &sums[i];
            record->number = e.number;
        } else {
            // Only the first min(records, entries) records are searched by number.
            const size_t limit = std::min(sums.size(), entries.size());
            for (size_t k = 0; k < limit && !record; ++k)
                if (sums[k].number == e.number) record = &sums[k];
            // Only a runner whose record counts exactly day - 1 days gets a summed total; a gap
            // gives the did-not-finish status. With no record, totalOverDays keeps its old value.
            if (record)
                e.totalOverDays = record->days == day - 1 ? CappedAdd(record->earlierTotal, e.total)
                                                          : kStatusDidNotFinish * kStatusUnit;
        }
        e.totalOverDaysText = ClockText(e.totalOverDays, digits);
        if (!record) continue;
        record->totalOverDays = e.totalOverDays;
        // The record keeps at most 8 characters of the text.
        record->totalOverDaysText = Cut(e.totalOverDaysText, 8);
        record->readoutMark = e.readoutMark;
    }
}

}  // namespace orv
