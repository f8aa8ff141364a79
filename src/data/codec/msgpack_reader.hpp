#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace codec {

// Thrown inside the codec only; the whole-value operations turn it into an error result.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ReaderLimits {
    // Elements of one array or entries of one map; far above any table or save, and small enough that
    // a value of nils cannot make the decoded records many times larger than the input.
    uint32_t maxContainer = 1u << 18;
    uint32_t maxDepth = 64;            // nested records and containers
    uint32_t maxGridCells = 1u << 16;  // cells of one two-dimensional value
    bool rejectDuplicateKeys = false;  // designer data: a repeated dictionary key is an error
    // Designer data read by the game: a repeated dictionary key is listed here and its first value kept,
    // so the caller can log it and go on (saved data lets the later value win).
    std::vector<std::string>* repeatedKeys = nullptr;
};

// Reads MessagePack from a byte span it does not own. Every count is checked against the bytes left
// before anything is allocated, so a short hostile input cannot ask for a large buffer.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> in, ReaderLimits limits = {}) : in_(in), limits_(limits) {}

    size_t pos() const { return pos_; }
    size_t remaining() const { return in_.size() - pos_; }
    const ReaderLimits& limits() const { return limits_; }

    uint8_t peek() const;
    // Consumes a nil and answers true, or leaves the input alone.
    bool tryNil();
    bool isString() const;
    bool isInteger() const;

    int64_t readInt64();
    int32_t readInt32();
    float readFloat();
    bool readBool();
    std::string_view readStringView();
    std::string readString() { return std::string(readStringView()); }
    std::vector<uint8_t> readBin();
    uint32_t readArrayHeader();
    uint32_t readMapHeader();
    // Answers false (consuming nothing) when the next value is no ext value.
    bool tryReadExtHeader(int8_t& type, uint32_t& length);
    // Skips one complete value with everything nested in it.
    void skip();
    // Goes back to an earlier position, to skip a value whose reading failed halfway.
    void rewindTo(size_t pos);
    // Logs a value left out of the decoded data because it could not be read.
    void noteDropped(std::string_view what, std::string_view why) const;

    // Bounds the nesting of records and containers.
    class DepthGuard {
    public:
        explicit DepthGuard(Reader& r);
        ~DepthGuard() { r_.depth_--; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        Reader& r_;
    };

    [[noreturn]] void fail(const std::string& why) const;

private:
    void need(size_t n) const;
    uint8_t get8();
    uint16_t get16();
    uint32_t get32();
    uint64_t get64();
    uint32_t boundCount(uint64_t n, uint64_t minBytesEach);
    // For skip: the elements a container's header announces (a map's keys and values count twice), none
    // for a value that is no container.
    std::optional<uint64_t> containerElements(uint8_t first);
    // For skip: the length field of a string, bytes or ext value; fails on a byte no value starts with.
    uint64_t readPayloadLength(uint8_t first);

    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    uint32_t depth_ = 0;
    ReaderLimits limits_;
};

}  // namespace codec
