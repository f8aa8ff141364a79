#pragma once
#include <cstdint>

// A board cell, or an offset between cells: column X from the left, row Y from the bottom.
struct GridCoordinate {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const GridCoordinate&) const = default;
};
