/*
 * Encodes integers, floats, strings, byte blocks and container headers as MessagePack, appended to
 * one growing buffer. Each method picks a tag byte by value or size, then sends lengths and
 * numbers through the put helpers, which nest down to single bytes, high byte first. Container
 * headers carry only a count, so the caller must write exactly the announced values next.
 */
#include "data/codec/msgpack_writer.hpp"

#include <cstring>

namespace codec {

// The narrowing cast keeps the low eight bits: 0x1234 goes out as 12 34.
void Writer::put16(uint16_t v) {
    put8(uint8_t(v >> 8));
    put8(uint8_t(v));
}

void Writer::put32(uint32_t v) {
    put16(uint16_t(v >> 16));
    put16(uint16_t(v));
}

void Writer::put64(uint64_t v) {
    put32(uint32_t(v >> 32));
    put32(uint32_t(v));
}

void Writer::writeUInt(uint64_t v) {
    if (v <= 0x7F) {
        put8(uint8_t(v));
    } else if (v <= 0xFF) {
        put8(0xCC);
        put8(uint8_t(v));
    } else if (v <= 0xFFFF) {
        put8(0xCD);
        put16(uint16_t(v));
    } else if (v <= 0xFFFFFFFFu) {
        put8(0xCE);
        put32(uint32_t(v));
    } else {
        put8(0xCF);
        put64(v);
    }
}

void Writer::writeInt(int64_t v) {
    if (v >= 0) {
        writeUInt(uint64_t(v));
    } else if (v >= -32) {
        // The two's complement byte is its own tag here: -1 becomes FF and -32 becomes E0, while
        // -33 needs the D0 form.
        put8(uint8_t(int8_t(v)));
    } else if (v >= INT8_MIN) {
        put8(0xD0);
        put8(uint8_t(int8_t(v)));
    } else if (v >= INT16_MIN) {
        put8(0xD1);
        put16(uint16_t(int16_t(v)));
    } else if (v >= INT32_MIN) {
        put8(0xD2);
        put32(uint32_t(int32_t(v)));
    } else {
        put8(0xD3);
        put64(uint64_t(v));
    }
}

void Writer::writeFloat(float v) {
    uint32_t bits;
    // Copies the bit pattern without a numeric conversion; 1.0f gives CA 3F 80 00 00.
    std::memcpy(&bits, &v, sizeof bits);
    put8(0xCA);
    put32(bits);
}

void Writer::writeString(std::string_view s) {
    size_t n = s.size();
    if (n <= 31) {
        // The low five bits hold the byte count, so 31 is the limit.
        put8(uint8_t(0xA0 | n));
    } else if (n <= 0xFF) {
        put8(0xD9);
        put8(uint8_t(n));
    } else if (n <= 0xFFFF) {
        put8(0xDA);
        put16(uint16_t(n));
    } else {
        put8(0xDB);
        put32(uint32_t(n));
    }
    buf_.insert(buf_.end(), s.begin(), s.end());
}

void Writer::writeBin(std::span<const uint8_t> b) {
    size_t n = b.size();
    if (n <= 0xFF) {
        put8(0xC4);
        put8(uint8_t(n));
    } else if (n <= 0xFFFF) {
        put8(0xC5);
        put16(uint16_t(n));
    } else {
        put8(0xC6);
        put32(uint32_t(n));
    }
    writeRaw(b);
}

void Writer::writeArrayHeader(uint32_t n) {
    if (n <= 15) {
        put8(uint8_t(0x90 | n));
    } else if (n <= 0xFFFF) {
        put8(0xDC);
        put16(uint16_t(n));
    } else {
        put8(0xDD);
        put32(n);
    }
}

void Writer::writeMapHeader(uint32_t n) {
    // Counts entries, not values: a header of 2 is followed by key, value, key, value.
    if (n <= 15) {
        put8(uint8_t(0x80 | n));
    } else if (n <= 0xFFFF) {
        put8(0xDE);
        put16(uint16_t(n));
    } else {
        put8(0xDF);
        put32(n);
    }
}

}  // namespace codec
