#include "engine/physics/cell_grid.hpp"

namespace engine::physics {

namespace {
// A box wider or taller than this many cells is tested on its own rather than filed.
constexpr float kLargeCells = 4;
// Boxes are filed grown by this share of a cell, so a thin circle (a ball) needs no neighbouring cells.
constexpr float kMarginShare = 0.25f;
constexpr int kMaxCells = 1 << 16;
}  // namespace

void CellGrid::build(const std::vector<Box>& boxes) {
    nx_ = ny_ = 0;
    large_.clear();
    items_.clear();
    start_.clear();
    // The cell: the size of a typical box (the median, so that a few long walls do not widen every cell
    // and with it the strip of boxes a cast tests); the grid: over the small boxes.
    sizes_.clear();
    for (const Box& b : boxes) {
        const float w = b.maxX - b.minX, h = b.maxY - b.minY;
        if (std::isfinite(w) && std::isfinite(h)) sizes_.push_back(std::max(w, h));
    }
    if (sizes_.empty()) return;
    const auto mid = sizes_.begin() + static_cast<std::ptrdiff_t>(sizes_.size() / 2);
    std::nth_element(sizes_.begin(), mid, sizes_.end());
    cell_ = std::max(*mid, 1e-3f);
    margin_ = cell_ * kMarginShare;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    std::vector<uint32_t> small;
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        const float w = b.maxX - b.minX, h = b.maxY - b.minY;
        if (!(w <= kLargeCells * cell_ && h <= kLargeCells * cell_)) {
            large_.push_back(i);
            continue;
        }
        small.push_back(i);
        x0 = any ? std::min(x0, b.minX) : b.minX;
        y0 = any ? std::min(y0, b.minY) : b.minY;
        x1 = any ? std::max(x1, b.maxX) : b.maxX;
        y1 = any ? std::max(y1, b.maxY) : b.maxY;
        any = true;
    }
    if (!any) return;
    x0_ = x0 - margin_;
    y0_ = y0 - margin_;
    nx_ = std::max(1, static_cast<int>(std::ceil((x1 + margin_ - x0_) / cell_)));
    ny_ = std::max(1, static_cast<int>(std::ceil((y1 + margin_ - y0_) / cell_)));
    if (static_cast<int64_t>(nx_) * ny_ > kMaxCells) {
        // Scattered far apart: one box per cell is out of reach; test them all instead.
        nx_ = ny_ = 0;
        large_.insert(large_.end(), small.begin(), small.end());
        std::sort(large_.begin(), large_.end());
        return;
    }
    // Every cell a box's bounds, grown by the margin, overlap; counted first, then filled.
    auto eachCell = [&](const Box& b, auto&& fn) {
        const int cx0 = std::clamp(static_cast<int>(std::floor((b.minX - margin_ - x0_) / cell_)), 0, nx_ - 1);
        const int cx1 = std::clamp(static_cast<int>(std::floor((b.maxX + margin_ - x0_) / cell_)), 0, nx_ - 1);
        const int cy0 = std::clamp(static_cast<int>(std::floor((b.minY - margin_ - y0_) / cell_)), 0, ny_ - 1);
        const int cy1 = std::clamp(static_cast<int>(std::floor((b.maxY + margin_ - y0_) / cell_)), 0, ny_ - 1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                fn(static_cast<size_t>(cy) * nx_ + cx);
    };
    start_.assign(static_cast<size_t>(nx_) * ny_ + 1, 0);
    for (uint32_t i : small)
        eachCell(boxes[i], [&](size_t c) { ++start_[c + 1]; });
    for (size_t c = 1; c < start_.size(); ++c)
        start_[c] += start_[c - 1];
    items_.resize(start_.back());
    std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
    for (uint32_t i : small)
        eachCell(boxes[i], [&](size_t c) { items_[fill[c]++] = i; });
}

}  // namespace engine::physics
