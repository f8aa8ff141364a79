#pragma once
#include <string>

namespace engine {

// Outcome of a decoding step that can meet bad input: the bytes, or an error text for the log.
struct CryptoResult {
    bool ok = false;
    std::string bytes;
    std::string error;

    static CryptoResult success(std::string b) { return {true, std::move(b), {}}; }
    static CryptoResult failure(std::string e) { return {false, {}, std::move(e)}; }
};

}  // namespace engine
