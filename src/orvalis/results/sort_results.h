// Sorting of the result list and its division into ranges (one per class or course).
//
// The list is ordered by the exchange sort of the result lists: for i from the first to the
// last record, for j from i to the last, records i and j swap when j must precede i. Tied
// runners end up in the order this exact procedure gives, so it is reproduced exactly, swap
// for swap. Two things keep it fast on long lists without changing a single swap: the list
// is cut where every key before the cut is at most every key after it (no swap ever crosses
// such a cut, so the parts are sorted alone; a list gathered class by class falls apart into
// its classes), and the scan for the next swap partner skips blocks of keys that hold none
// below the current one.
#pragma once
#include <cstdint>
#include <vector>

#include "orvalis/results/result_record.h"

namespace orv {

enum class GroupBy { Class, Course };

// Exchanges two whole records.
void SwapResults(ResultList& list, int i, int j);

// The permutation the exchange sort applies to a list with these keys (smaller key first):
// order[k] is the original index of the record that ends at position k.
std::vector<int> ExchangeSortOrder(std::vector<int64_t> keys);

// Sorts by class (class name, then time of pair 0) or by course (course number, then time).
void SortResults(ResultList& list, GroupBy by);

// The ranges of the sorted list: key = class name, or course number as decimal text.
std::vector<tVahemikud> BuildRanges(const ResultList& list, GroupBy by);

}  // namespace orv
