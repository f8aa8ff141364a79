#pragma once
// Compares a frame drawn by one renderer with the same frame drawn by another: thin lines that only
// one of them has (a seam where two pieces of an image meet) and how far the pictures differ overall.
#include <cstdint>
#include <string>
#include <vector>

namespace shotdiff {

// Packed 0xAARRGGBB pixels, row by row.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};

struct Bounds {
    int ridge = 12;         // how much darker or lighter than both neighbours a line's pixel is
    int run = 10;           // pixels in a row that make a line
    double meanDiff = 1.5;  // mean difference per channel, in levels of 255
    double farShare = 0.005;  // share of pixels that differ by more than `far` in a channel
    int far = 48;
};

struct Line {
    bool horizontal;  // a row of pixels (else a column)
    int at;           // its row or column
    int from, to;     // first and last pixel along it
    bool darker;
};

struct Report {
    std::vector<Line> lines;  // lines the test picture has and the reference lacks
    double meanDiff = 0;
    double farShare = 0;
    bool sizeMismatch = false;
    bool passes(const Bounds& b) const {
        return !sizeMismatch && lines.empty() && meanDiff <= b.meanDiff && farShare <= b.farShare;
    }
};

Report compare(const Picture& test, const Picture& reference, const Bounds& b);
std::string describe(const Line& l);

}  // namespace shotdiff
