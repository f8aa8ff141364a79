#pragma once
#include <stdexcept>
#include <string>

#include "engine/core/log.hpp"

// A data error: which file, which row (or "-") and why. Stops the bake.
class BakeError : public std::runtime_error {
public:
    BakeError(const std::string& file, const std::string& row, const std::string& reason)
        : std::runtime_error(
              engine::cat(file, ": ", row.empty() ? std::string() : "row " + row + ": ", reason)) {}
};

// Names the place being checked, so every error can say where it is.
struct Where {
    std::string file;
    std::string row;

    [[noreturn]] void fail(const std::string& reason) const { throw BakeError(file, row, reason); }
    Where at(const std::string& r) const { return Where{file, r}; }
};
