#include "shot_diff.hpp"

#include <algorithm>
#include <cstdlib>

namespace shotdiff {

namespace {
int luma(uint32_t p) {
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    return (r * 299 + g * 587 + b * 114) / 1000;
}

// +1 where the pixel is lighter than both neighbours across the line by `t`, -1 darker, 0 neither.
int ridge(int before, int here, int after, int t) {
    if (here - before > t && here - after > t) return 1;
    if (before - here > t && after - here > t) return -1;
    return 0;
}

// Lines along one direction: `along` pixels per line, `lines` lines, `at(line, i)` the pixel index.
template <class At>
void findLines(const std::vector<int>& lt, const std::vector<int>& lr, int lines, int along, bool horizontal,
               const Bounds& b, At at, std::vector<Line>& out) {
    for (int l = 1; l + 1 < lines; ++l) {
        int runStart = 0, runSign = 0;
        for (int i = 0; i <= along; ++i) {
            int sign = 0;
            if (i < along) {
                int s = ridge(lt[at(l - 1, i)], lt[at(l, i)], lt[at(l + 1, i)], b.ridge);
                // The reference lacks it: flat there across the line (within half the ridge), and no such
                // line a pixel off either (an edge the two renderers rasterise a pixel apart is no seam).
                int here = lr[at(l, i)], across = (lr[at(l - 1, i)] + lr[at(l + 1, i)]) / 2;
                auto refRidge = [&](int k) {
                    return k >= 1 && k + 1 < lines &&
                           ridge(lr[at(k - 1, i)], lr[at(k, i)], lr[at(k + 1, i)], b.ridge / 2) == s;
                };
                if (s != 0 && std::abs(here - across) * 2 < b.ridge && !refRidge(l - 1) && !refRidge(l + 1))
                    sign = s;
            }
            if (sign != runSign || i == along) {
                if (runSign != 0 && i - runStart >= b.run)
                    out.push_back({horizontal, l, runStart, i - 1, runSign < 0});
                runSign = sign;
                runStart = i;
            }
        }
    }
}
}  // namespace

Report compare(const Picture& t, const Picture& r, const Bounds& b) {
    Report rep;
    if (t.w != r.w || t.h != r.h || t.w < 3 || t.h < 3 || t.px.size() != size_t(t.w) * t.h ||
        r.px.size() != t.px.size()) {
        rep.sizeMismatch = true;
        return rep;
    }
    const int w = t.w, h = t.h;
    std::vector<int> lt(t.px.size()), lr(r.px.size());
    double sum = 0;
    size_t far = 0;
    for (size_t i = 0; i < t.px.size(); ++i) {
        lt[i] = luma(t.px[i]);
        lr[i] = luma(r.px[i]);
        int worst = 0;
        for (int shift : {16, 8, 0}) {
            int d = std::abs(int((t.px[i] >> shift) & 255) - int((r.px[i] >> shift) & 255));
            sum += d;
            worst = std::max(worst, d);
        }
        if (worst > b.far) ++far;
    }
    rep.meanDiff = sum / (3.0 * t.px.size());
    rep.farShare = double(far) / t.px.size();
    findLines(lt, lr, h, w, true, b, [w](int row, int x) { return size_t(row) * w + x; }, rep.lines);
    findLines(lt, lr, w, h, false, b, [w](int col, int y) { return size_t(y) * w + col; }, rep.lines);
    return rep;
}

std::string describe(const Line& l) {
    return std::string(l.darker ? "a darker " : "a lighter ") + (l.horizontal ? "row" : "column") + " at " +
           (l.horizontal ? "y=" : "x=") + std::to_string(l.at) + " from " + (l.horizontal ? "x=" : "y=") +
           std::to_string(l.from) + " to " + std::to_string(l.to);
}

}  // namespace shotdiff
