// Exchange sort of the result list, reproduced swap for swap, and the range building.
#include "orvalis/results/sort_results.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace orv {

void SwapResults(ResultList& list, int i, int j) { std::swap(list.records[i], list.records[j]); }

namespace {

// A record as the sort moves it: the rank of its key among the distinct keys in the high 32
// bits, its original index in the low ones. Ranks keep every comparison of the keys, and
// "key below" becomes one comparison of the whole word with the other's rank bits alone.
constexpr uint64_t kRankBits = ~uint64_t{0xffffffff};

std::vector<uint64_t> RankedItems(const std::vector<int64_t>& keys) {
    std::vector<int64_t> distinct(keys);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<uint64_t> items(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto rank = static_cast<uint64_t>(std::lower_bound(distinct.begin(), distinct.end(), keys[i]) - distinct.begin());
        items[i] = (rank << 32) | i;
    }
    return items;
}

// The procedure on items[from, to). Scanning j upward from i + 1, a swap happens exactly at
// each j whose key is below the key currently at i, so the scan may skip any block of items
// that holds none below it: every block of 32 carries a lower bound of its items (exact when
// the block was last scanned whole; a swap only raises the item at j and lowers the one at
// i, so a bound never becomes too high).
void ExchangeSortPart(std::vector<uint64_t>& items, size_t from, size_t to) {
    constexpr size_t kBlock = 32;
    constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
    uint64_t* k = items.data() + from;
    const size_t n = to - from;
    const size_t blocks = (n + kBlock - 1) / kBlock;
    std::vector<uint64_t> bound(blocks, kNone);
    for (size_t j = 0; j < n; ++j) bound[j / kBlock] = std::min(bound[j / kBlock], k[j]);
    for (size_t i = 0; i < n; ++i) {
        uint64_t cur = k[i];
        uint64_t below = cur & kRankBits;  // an item is below cur exactly when it is below this
        size_t j = i + 1;
        while (j < n) {
            const size_t b = j / kBlock;
            const bool whole = j == b * kBlock;
            const size_t end = std::min(n, (b + 1) * kBlock);
            uint64_t seen = kNone;
            for (; j < end; ++j) {
                const uint64_t x = k[j];
                if (x < below) {
                    k[j] = cur;
                    cur = x;
                    below = x & kRankBits;
                }
                seen = std::min(seen, k[j]);
            }
            if (whole) bound[b] = seen;
            size_t next = b + 1;
            while (next < blocks && bound[next] >= below) ++next;
            j = next * kBlock;
        }
        k[i] = cur;
        bound[i / kBlock] = std::min(bound[i / kBlock], cur);
    }
}

}  // namespace

std::vector<int> ExchangeSortOrder(std::vector<int64_t> keys) {
    // The HTML index sorts the same gathered list twice per race (result and split pages):
    // the same keys give the same order, so the last one is kept.
    thread_local std::vector<int64_t> lastKeys;
    thread_local std::vector<int> lastOrder;
    if (keys.size() > 1000 && keys == lastKeys) return lastOrder;
    const bool remember = keys.size() > 1000;
    if (remember) lastKeys = keys;
    const size_t n = keys.size();
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    if (n < 2) return order;
    std::vector<uint64_t> items = RankedItems(keys);
    // Cuts: b where max(keys[0, b)) <= min(keys[b, n)).
    std::vector<int64_t> suffixMin(n + 1, std::numeric_limits<int64_t>::max());
    for (size_t i = n; i-- > 0;) suffixMin[i] = std::min(suffixMin[i + 1], keys[i]);
    int64_t prefixMax = std::numeric_limits<int64_t>::min();
    size_t start = 0;
    for (size_t b = 1; b <= n; ++b) {
        prefixMax = std::max(prefixMax, keys[b - 1]);
        if (b < n && prefixMax > suffixMin[b]) continue;
        ExchangeSortPart(items, start, b);
        start = b;
    }
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(items[i] & 0xffffffff);
    if (remember) lastOrder = order;
    return order;
}

void SortResults(ResultList& list, GroupBy by) {
    std::vector<tResult>& recs = list.records;
    std::vector<int64_t> keys(recs.size());
    // The group part of the key: the class name's rank in ordinal order, or the course number.
    std::map<std::string, int64_t> classRank;
    if (by == GroupBy::Class) {
        for (const tResult& r : recs) classRank.emplace(r.klass, 0);
        int64_t rank = 0;
        for (auto& [name, value] : classRank) value = rank++;
    }
    for (size_t i = 0; i < recs.size(); ++i) {
        const int64_t group = by == GroupBy::Class ? classRank[recs[i].klass] : recs[i].coursenr;
        keys[i] = group * (int64_t{1} << 33) + (int64_t{recs[i].times[0].time} + (int64_t{1} << 32));
    }
    const std::vector<int> order = ExchangeSortOrder(std::move(keys));
    std::vector<tResult> sorted;
    sorted.reserve(recs.size());
    for (int idx : order) sorted.push_back(std::move(recs[idx]));
    recs = std::move(sorted);
}

std::vector<tVahemikud> BuildRanges(const ResultList& list, GroupBy by) {
    std::vector<tVahemikud> ranges;
    std::string key = "NON";
    const auto& recs = list.records;
    for (size_t i = 0; i < recs.size(); ++i) {
        std::string k = by == GroupBy::Class ? recs[i].klass : std::to_string(recs[i].coursenr);
        // The first record always opens a range, also for a class that happens to be named "NON".
        if (i == 0 || k != key) {
            if (!ranges.empty()) ranges.back().last = static_cast<int>(i) - 1;
            ranges.push_back({k, static_cast<int>(i), -1, recs[i].coursenr});
            key = std::move(k);
        }
    }
    if (!ranges.empty()) ranges.back().last = static_cast<int>(recs.size()) - 1;
    return ranges;
}

}  // namespace orv
