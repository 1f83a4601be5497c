// Ordering, places and totals over days of one class window's runner entries: the exchange
// sort on one key (start, today's total, total over days), the earlier-total lookup and the
// totals over days computed from the earlier days' records.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "vocamo/model/speaker_records.h"

namespace orv {

// The exchange sort: for i, then j from i on, swap entries i and j when before(j, i) holds.
// Equal keys are never swapped against each other; there is no secondary key. The swaps are
// made on positions and the records moved once at the end: the same order, without moving
// whole records at every swap.
template <typename T, typename Before>
void ExchangeSort(std::vector<T>& items, Before before) {
    std::vector<size_t> at(items.size());
    for (size_t i = 0; i < at.size(); ++i) at[i] = i;
    bool moved = false;
    for (size_t i = 0; i + 1 < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j)
            if (before(items[at[j]], items[at[i]])) {
                std::swap(at[j], at[i]);
                moved = true;
            }
    if (!moved) return;
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (size_t i : at) sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

// The exchange sort on one integer key per record: the condition reads the keys only, so the
// swaps run on a compact array of keys and positions (the same order as ExchangeSort).
template <typename T, typename KeyFn>
void ExchangeSortOnKey(std::vector<T>& items, KeyFn key) {
    struct Slot {
        int64_t key;
        size_t at;
    };
    std::vector<Slot> slots(items.size());
    for (size_t i = 0; i < items.size(); ++i) slots[i] = {static_cast<int64_t>(key(items[i])), i};
    bool moved = false;
    for (size_t i = 0; i + 1 < slots.size(); ++i)
        for (size_t j = i + 1; j < slots.size(); ++j)
            if (slots[j].key < slots[i].key) {
                std::swap(slots[j], slots[i]);
                moved = true;
            }
    if (!moved) return;
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const Slot& s : slots) sorted.push_back(std::move(items[s.at]));
    items = std::move(sorted);
}

// Start order: earlier start first.
void SortByStart(std::vector<tIndivTulemus>& entries);
// Result order on today's total: smaller first, statuses after plain times by status code; a key
// of 0 or below (no result) goes behind every other, so it never moves forward and never holds
// a result behind it back.
void SortByTotal(std::vector<tIndivTulemus>& entries);
// Result order on the total over days.
void SortByTotalOverDays(std::vector<tIndivTulemus>& entries);

// The earlier total of a runner, -1 when it has no earlier-days record.
TimeValue EarlierTotal(const std::vector<tSummaTulemus>& sums, int number);

// Totals over days of every entry (day 1: today's total) with their texts; the records found
// take a copy of the total, its text and the readout mark.
void ComputeTotalsOverDays(std::vector<tIndivTulemus>& entries, std::vector<tSummaTulemus>& sums, int day,
                           int digits);

}  // namespace orv
