// Exchange sort of the result list, reproduced swap for swap, and the range building.
#include "orvalis/results/sort_results.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace orv {

namespace {

// Minimum tree over the keys, answering "first index after pos whose key is below m".
class MinTree {
public:
    explicit MinTree(const std::vector<int64_t>& keys) {
        size_ = 1;
        while (size_ < keys.size()) size_ *= 2;
        tree_.assign(2 * size_, std::numeric_limits<int64_t>::max());
        for (size_t i = 0; i < keys.size(); ++i) tree_[size_ + i] = keys[i];
        for (size_t i = size_ - 1; i >= 1; --i) tree_[i] = std::min(tree_[2 * i], tree_[2 * i + 1]);
    }
    void Set(size_t i, int64_t v) {
        i += size_;
        tree_[i] = v;
        for (i /= 2; i >= 1; i /= 2) tree_[i] = std::min(tree_[2 * i], tree_[2 * i + 1]);
    }
    // First index > pos whose key is < m, or -1.
    long FirstBelowAfter(size_t pos, int64_t m) const { return Find(1, 0, size_, pos + 1, m); }

private:
    long Find(size_t node, size_t lo, size_t hi, size_t from, int64_t m) const {
        if (hi <= from || tree_[node] >= m) return -1;
        if (hi - lo == 1) return static_cast<long>(lo);
        const size_t mid = (lo + hi) / 2;
        const long left = Find(2 * node, lo, mid, from, m);
        if (left >= 0) return left;
        return Find(2 * node + 1, mid, hi, from, m);
    }
    size_t size_ = 1;
    std::vector<int64_t> tree_;
};

}  // namespace

void SwapResults(ResultList& list, int i, int j) { std::swap(list.records[i], list.records[j]); }

namespace {

// The literal procedure on keys[from, to) and the matching part of order.
void ExchangeSortPlain(std::vector<int64_t>& keys, std::vector<int>& order, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        for (size_t j = i + 1; j < to; ++j)
            if (keys[j] < keys[i]) {
                std::swap(keys[i], keys[j]);
                std::swap(order[i], order[j]);
            }
}

// The same swaps found through a minimum tree: scanning j upward, a swap happens exactly at
// each j whose key is below the key currently at i, and the scan goes on behind j.
void ExchangeSortTree(std::vector<int64_t>& keys, std::vector<int>& order, size_t from, size_t to) {
    std::vector<int64_t> part(keys.begin() + static_cast<long>(from), keys.begin() + static_cast<long>(to));
    MinTree tree(part);
    const size_t n = to - from;
    for (size_t i = 0; i < n; ++i) {
        size_t pos = i;
        for (;;) {
            const long j = tree.FirstBelowAfter(pos, part[i]);
            if (j < 0) break;
            std::swap(part[i], part[j]);
            std::swap(order[from + i], order[from + j]);
            tree.Set(i, part[i]);
            tree.Set(j, part[j]);
            pos = static_cast<size_t>(j);
        }
    }
    std::copy(part.begin(), part.end(), keys.begin() + static_cast<long>(from));
}

constexpr size_t kPlainPartLimit = 2048;

}  // namespace

std::vector<int> ExchangeSortOrder(std::vector<int64_t> keys) {
    const size_t n = keys.size();
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    if (n < 2) return order;
    // Cuts: b where max(keys[0, b)) <= min(keys[b, n)).
    std::vector<int64_t> suffixMin(n + 1, std::numeric_limits<int64_t>::max());
    for (size_t i = n; i-- > 0;) suffixMin[i] = std::min(suffixMin[i + 1], keys[i]);
    int64_t prefixMax = std::numeric_limits<int64_t>::min();
    size_t start = 0;
    for (size_t b = 1; b <= n; ++b) {
        prefixMax = std::max(prefixMax, keys[b - 1]);
        if (b < n && prefixMax > suffixMin[b]) continue;
        if (b - start <= kPlainPartLimit)
            ExchangeSortPlain(keys, order, start, b);
        else
            ExchangeSortTree(keys, order, start, b);
        start = b;
    }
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
