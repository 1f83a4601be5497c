// Ordering, places and totals over days of one class window's runner entries: the exchange
// sort on one key (start, today's total, total over days), the earlier-total lookup and the
// totals over days computed from the earlier days' records.
#pragma once
#include <functional>
#include <vector>

#include "vocamo/model/speaker_records.h"

namespace orv::vocamo {

// The exchange sort: for i, then j from i on, swap entries i and j when before(j, i) holds.
// Equal keys are never swapped against each other; there is no secondary key.
template <typename T, typename Before>
void ExchangeSort(std::vector<T>& items, Before before) {
    for (size_t i = 0; i + 1 < items.size(); ++i)
        for (size_t j = i; j < items.size(); ++j)
            if (before(items[j], items[i])) std::swap(items[j], items[i]);
}

// Start order: earlier start first.
void SortByStart(std::vector<tIndivTulemus>& entries);
// Result order on today's total: smaller first; keys of 0 or below never move forward.
void SortByTotal(std::vector<tIndivTulemus>& entries);
// Result order on the total over days.
void SortByTotalOverDays(std::vector<tIndivTulemus>& entries);

// The earlier total of a runner, -1 when it has no earlier-days record.
TimeValue EarlierTotal(const std::vector<tSummaTulemus>& sums, int number);

// Totals over days of every entry (day 1: today's total) with their texts; the records found
// take a copy of the total, its text and the readout mark.
void ComputeTotalsOverDays(std::vector<tIndivTulemus>& entries, std::vector<tSummaTulemus>& sums, int day,
                           int digits);

}  // namespace orv::vocamo
