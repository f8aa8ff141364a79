#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine::physics {

// A uniform grid over the bounds of many small boxes (a board's bricks), so that a cast walks only the
// cells its path crosses, nearest first, instead of testing every box. Boxes spanning many cells (walls)
// are kept apart in large(), for the caller to test on their own.
class CellGrid {
public:
    struct Box {
        float minX, minY, maxX, maxY;
    };

    // Files box i under every cell its bounds, grown by a margin, overlap.
    void build(const std::vector<Box>& boxes);
    const std::vector<uint32_t>& large() const { return large_; }
    bool empty() const { return nx_ == 0; }

    // Calls visit(i) for the small boxes that a circle of radius `reach` centred on o + d t (|d| = 1,
    // 0 <= t <= maxT) may touch, a cell at a time in the order the centre enters the cells; a box filed
    // under several cells comes once per cell (the caller skips repeats). visit answers the distance past
    // which nothing more is wanted; the walk stops at the first cell entered beyond it.
    template <class Visit>
    void walk(Vec2 o, Vec2 d, float reach, float maxT, Visit&& visit) const;

private:
    float x0_ = 0, y0_ = 0, cell_ = 1, margin_ = 0;
    int nx_ = 0, ny_ = 0;
    std::vector<uint32_t> start_;  // per cell, into items_ (one past the last cell too)
    std::vector<uint32_t> items_;
    std::vector<uint32_t> large_;
    std::vector<float> sizes_;  // scratch of build()
};

template <class Visit>
void CellGrid::walk(Vec2 o, Vec2 d, float reach, float maxT, Visit&& visit) const {
    if (nx_ == 0) return;
    // Neighbouring cells also hold what lies within reach when the margin does not cover it.
    const int k = reach <= margin_ ? 0 : static_cast<int>(std::ceil((reach - margin_) / cell_));
    // Where the centre's path lies over the grid grown by the reach.
    const float pad = reach + margin_;
    const float bx0 = x0_ - pad, by0 = y0_ - pad, bx1 = x0_ + nx_ * cell_ + pad, by1 = y0_ + ny_ * cell_ + pad;
    float lo = 0, hi = maxT;
    for (int axis = 0; axis < 2; ++axis) {
        const float oa = axis ? o.y : o.x, da = axis ? d.y : d.x;
        const float a0 = axis ? by0 : bx0, a1 = axis ? by1 : bx1;
        if (da == 0) {
            if (oa < a0 || oa > a1) return;
            continue;
        }
        float t1 = (a0 - oa) / da, t2 = (a1 - oa) / da;
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
    }
    if (!(lo <= hi)) return;
    const Vec2 p{o.x + d.x * lo, o.y + d.y * lo};
    auto cellOf = [&](float v, float base) { return static_cast<int>(std::floor((v - base) / cell_)); };
    int ix = std::clamp(cellOf(p.x, x0_), -k - 1, nx_ + k), iy = std::clamp(cellOf(p.y, y0_), -k - 1, ny_ + k);
    const int sx = d.x > 0 ? 1 : d.x < 0 ? -1 : 0, sy = d.y > 0 ? 1 : d.y < 0 ? -1 : 0;
    const float inf = std::numeric_limits<float>::infinity();
    float nextX = sx == 0 ? inf : (x0_ + (ix + (sx > 0 ? 1 : 0)) * cell_ - o.x) / d.x;
    float nextY = sy == 0 ? inf : (y0_ + (iy + (sy > 0 ? 1 : 0)) * cell_ - o.y) / d.y;
    const float stepX = sx == 0 ? inf : cell_ / std::fabs(d.x), stepY = sy == 0 ? inf : cell_ / std::fabs(d.y);
    float enter = lo, bound = hi;
    for (int guard = 0; guard < 4 * (nx_ + ny_ + 4 * k + 8); ++guard) {
        if (enter > bound) return;
        for (int cy = std::max(0, iy - k); cy <= std::min(ny_ - 1, iy + k); ++cy)
            for (int cx = std::max(0, ix - k); cx <= std::min(nx_ - 1, ix + k); ++cx) {
                const size_t c = static_cast<size_t>(cy) * nx_ + cx;
                for (uint32_t j = start_[c]; j < start_[c + 1]; ++j)
                    bound = std::min(bound, visit(items_[j]));
            }
        if (nextX < nextY) {
            enter = nextX;
            nextX += stepX;
            ix += sx;
        } else {
            enter = nextY;
            nextY += stepY;
            iy += sy;
        }
        if (ix < -k - 1 || ix > nx_ + k || iy < -k - 1 || iy > ny_ + k || !(enter <= hi)) return;
    }
}

}  // namespace engine::physics
