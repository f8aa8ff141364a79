#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

// Closed integer ranges [low, high] with values; answers every entry containing a point.
// Built lazily on the first query after a change; a query costs O(log n + answers).
template <class T>
class IntervalTree {
public:
    void add(int low, int high, T value) {
        if (low > high) std::swap(low, high);
        items_.push_back({low, high, std::move(value), items_.size()});
        built_ = false;
    }
    void clear() {
        items_.clear();
        built_ = false;
    }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    // Entries whose range contains `point`, in the order they were added.
    std::vector<T> query(int point) const {
        build();
        std::vector<const Item*> hits;
        collect(0, sorted_.size(), point, hits);
        std::sort(hits.begin(), hits.end(), [](const Item* a, const Item* b) { return a->order < b->order; });
        std::vector<T> out;
        out.reserve(hits.size());
        for (auto* h : hits)
            out.push_back(h->value);
        return out;
    }

private:
    struct Item {
        int low, high;
        T value;
        size_t order;
    };
    // A balanced implicit tree over items sorted by low: node = middle of [begin,end), maxHigh per node.
    void build() const {
        if (built_) return;
        sorted_ = items_;
        std::sort(sorted_.begin(), sorted_.end(), [](const Item& a, const Item& b) { return a.low < b.low; });
        maxHigh_.assign(sorted_.size(), 0);
        if (!sorted_.empty()) fill(0, sorted_.size());
        built_ = true;
    }
    int fill(size_t b, size_t e) const {
        size_t m = b + (e - b) / 2;
        int mx = sorted_[m].high;
        if (b < m) mx = std::max(mx, fill(b, m));
        if (m + 1 < e) mx = std::max(mx, fill(m + 1, e));
        maxHigh_[m] = mx;
        return mx;
    }
    void collect(size_t b, size_t e, int p, std::vector<const Item*>& out) const {
        if (b >= e) return;
        size_t m = b + (e - b) / 2;
        if (maxHigh_[m] < p) return;
        collect(b, m, p, out);
        if (sorted_[m].low <= p) {
            if (sorted_[m].high >= p) out.push_back(&sorted_[m]);
            collect(m + 1, e, p, out);
        }
    }
    std::vector<Item> items_;
    mutable std::vector<Item> sorted_;
    mutable std::vector<int> maxHigh_;
    mutable bool built_ = false;
};

}  // namespace engine
