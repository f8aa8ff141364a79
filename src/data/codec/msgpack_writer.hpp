#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace codec {

// Appends MessagePack values to a growable buffer, always in the shortest header form.
class Writer {
public:
    void writeNil() { buf_.push_back(0xC0); }
    void writeBool(bool v) { buf_.push_back(v ? 0xC3 : 0xC2); }
    void writeInt(int64_t v);
    void writeUInt(uint64_t v);
    // Always float 32, even for integral values.
    void writeFloat(float v);
    void writeString(std::string_view s);
    void writeBin(std::span<const uint8_t> b);
    void writeArrayHeader(uint32_t n);
    void writeMapHeader(uint32_t n);
    void writeRaw(std::span<const uint8_t> b) { buf_.insert(buf_.end(), b.begin(), b.end()); }

    const std::vector<uint8_t>& bytes() const { return buf_; }
    std::vector<uint8_t> take() { return std::move(buf_); }

private:
    void put8(uint8_t v) { buf_.push_back(v); }
    void put16(uint16_t v);
    void put32(uint32_t v);
    void put64(uint64_t v);
    std::vector<uint8_t> buf_;
};

}  // namespace codec
