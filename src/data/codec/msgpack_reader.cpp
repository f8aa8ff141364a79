/*
 * Decodes MessagePack from a byte span through a single read position. The typed reads take a tag
 * byte, then big-endian payload bytes through get8 to get64, and need() checks the remaining input
 * before bytes are used. Bad input ends in fail(), which throws DecodeError with the position.
 * Container headers also pass boundCount, so a count that cannot fit is refused before it is
 * handed out. skip() passes over a value of any type without decoding it.
 */
#include "data/codec/msgpack_reader.hpp"

#include <cstring>
#include <optional>

#include "engine/core/log.hpp"

namespace codec {

void Reader::fail(const std::string& why) const {
    throw DecodeError(engine::cat(why, " at byte ", pos_));
}

// Moves back only; going forward this way would jump over bytes that no read has checked.
void Reader::rewindTo(size_t pos) {
    if (pos > pos_) fail("rewind past the read position");
    pos_ = pos;
}

void Reader::noteDropped(std::string_view what, std::string_view why) const {
    engine::logError("codec: an unreadable ", what, " is dropped (", why, ")");
}

void Reader::need(size_t n) const {
    if (remaining() < n) fail("input ends inside a value");
}

uint8_t Reader::peek() const {
    need(1);
    return in_[pos_];
}

uint8_t Reader::get8() {
    need(1);
    return in_[pos_++];
}

uint16_t Reader::get16() {
    need(2);
    uint16_t v = uint16_t(in_[pos_] << 8 | in_[pos_ + 1]);
    pos_ += 2;
    return v;
}

uint32_t Reader::get32() {
    // The high half is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated. get64 does the same.
    uint32_t hi = get16();
    return hi << 16 | get16();
}

uint64_t Reader::get64() {
    uint64_t hi = get32();
    return hi << 32 | get32();
}

// Refuses a count above the limit or one the remaining bytes cannot hold. A map of 3 pairs needs
// at least 6 bytes, so with 5 left it throws. The product is computed in 64 bits, so a 32-bit
// count cannot overflow it.
uint32_t Reader::boundCount(uint64_t n, uint64_t minBytesEach) {
    if (n > limits_.maxContainer) fail(engine::cat("container of ", n, " elements is too large"));
    if (n * minBytesEach > remaining()) fail(engine::cat("container of ", n, " elements overruns the input"));
    return uint32_t(n);
}

// Consumes the byte only when it is nil, so the caller can go on to read the value otherwise. At
// the end of the input it throws.
bool Reader::tryNil() {
    if (peek() != 0xC0) return false;
    pos_++;
    return true;
}

bool Reader::isString() const {
    uint8_t b = peek();
    return (b >= 0xA0 && b <= 0xBF) || (b >= 0xD9 && b <= 0xDB);
}

bool Reader::isInteger() const {
    uint8_t b = peek();
    return b <= 0x7F || b >= 0xE0 || (b >= 0xCC && b <= 0xD3);
}

// Accepts each integer width and signedness, so a writer may pick the shortest form. Unsigned
// values above INT64_MAX are refused.
int64_t Reader::readInt64() {
    uint8_t b = get8();
    if (b <= 0x7F) return b;
    // The cast restores the sign: 0xFF becomes -1 and 0xE0 becomes -32.
    if (b >= 0xE0) return int8_t(b);
    switch (b) {
        case 0xCC:
            return get8();
        case 0xCD:
            return get16();
        case 0xCE:
            return get32();
        case 0xCF: {
            uint64_t v = get64();
            if (v > uint64_t(INT64_MAX)) fail("integer out of range");
            return int64_t(v);
        }
        case 0xD0:
            return int8_t(get8());
        case 0xD1:
            return int16_t(get16());
        case 0xD2:
            return int32_t(get32());
        case 0xD3:
            return int64_t(get64());
        default:
            // Stepping back makes the error name the position of the wrong tag instead of the byte
            // after it. The other typed reads do the same.
            pos_--;
            fail("integer expected");
    }
}

// The value decides, not the encoded width: a 64-bit 7 is accepted, while an unsigned 32-bit
// 2147483648 throws.
int32_t Reader::readInt32() {
    int64_t v = readInt64();
    if (v < INT32_MIN || v > INT32_MAX) fail("integer out of 32-bit range");
    return int32_t(v);
}

float Reader::readFloat() {
    // Floats are always written as float 32; nothing else is a float member.
    uint8_t b = get8();
    if (b != 0xCA) {
        pos_--;
        fail("float 32 expected");
    }
    uint32_t bits = get32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool Reader::readBool() {
    uint8_t b = get8();
    if (b == 0xC2) return false;
    if (b == 0xC3) return true;
    pos_--;
    fail("bool expected");
}

// The view points into the input and is valid only as long as those bytes are; readBin returns a
// copy instead.
std::string_view Reader::readStringView() {
    uint8_t b = get8();
    uint32_t n;
    if (b >= 0xA0 && b <= 0xBF) {
        n = b & 0x1F;
    } else if (b == 0xD9) {
        n = get8();
    } else if (b == 0xDA) {
        n = get16();
    } else if (b == 0xDB) {
        n = get32();
    } else {
        pos_--;
        fail("string expected");
    }
    need(n);
    std::string_view s(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return s;
}

std::vector<uint8_t> Reader::readBin() {
    uint8_t b = get8();
    uint32_t n;
    if (b == 0xC4) {
        n = get8();
    } else if (b == 0xC5) {
        n = get16();
    } else if (b == 0xC6) {
        n = get32();
    } else {
        pos_--;
        fail("bytes expected");
    }
    need(n);
    std::vector<uint8_t> v(in_.begin() + pos_, in_.begin() + pos_ + n);
    pos_ += n;
    return v;
}

uint32_t Reader::readArrayHeader() {
    uint8_t b = get8();
    uint64_t n;
    if (b >= 0x90 && b <= 0x9F) {
        n = b & 0x0F;
    } else if (b == 0xDC) {
        n = get16();
    } else if (b == 0xDD) {
        n = get32();
    } else {
        pos_--;
        fail("array expected");
    }
    // An element takes at least one byte, whereas a map entry takes two, one each for key and
    // value.
    return boundCount(n, 1);
}

uint32_t Reader::readMapHeader() {
    uint8_t b = get8();
    uint64_t n;
    if (b >= 0x80 && b <= 0x8F) {
        n = b & 0x0F;
    } else if (b == 0xDE) {
        n = get16();
    } else if (b == 0xDF) {
        n = get32();
    } else {
        pos_--;
        fail("map expected");
    }
    return boundCount(n, 2);
}

// Answers false with the position unchanged when the next value is not an ext or the type byte is
// missing. An input that ends inside the length field throws instead. On success the position is
// at the first payload byte.
bool Reader::tryReadExtHeader(int8_t& type, uint32_t& length) {
    if (remaining() == 0) return false;
    size_t start = pos_;
    uint8_t b = in_[pos_];
    switch (b) {
        case 0xD4:
            pos_++;
            length = 1;
            break;
        case 0xD5:
            pos_++;
            length = 2;
            break;
        case 0xD6:
            pos_++;
            length = 4;
            break;
        case 0xD7:
            pos_++;
            length = 8;
            break;
        case 0xD8:
            pos_++;
            length = 16;
            break;
        case 0xC7:
            pos_++;
            length = get8();
            break;
        case 0xC8:
            pos_++;
            length = get16();
            break;
        case 0xC9:
            pos_++;
            length = get32();
            break;
        default:
            return false;
    }
    if (remaining() < 1) {
        pos_ = start;
        return false;
    }
    type = int8_t(get8());
    return true;
}

namespace {

// The bytes after a value's first byte when that byte alone gives their number (nil, bools, numbers,
// fixed strings, fixed ext values with their type byte); none for the others.
std::optional<uint32_t> fixedPayload(uint8_t b) {
    if (b <= 0x7F || b >= 0xE0 || b == 0xC0 || b == 0xC2 || b == 0xC3) return 0;
    if (b >= 0xA0 && b <= 0xBF) return b & 0x1F;
    switch (b) {
        case 0xCC:
        case 0xD0:
            return 1;
        case 0xCD:
        case 0xD1:
        case 0xD4:
            return 2;
        case 0xD5:
            return 3;
        case 0xCA:
        case 0xCE:
        case 0xD2:
            return 4;
        case 0xD6:
            return 5;
        case 0xCB:
        case 0xCF:
        case 0xD3:
            return 8;
        case 0xD7:
            return 9;
        case 0xD8:
            return 17;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Expects the tag byte to be consumed already and answers how many values follow directly inside
// the container. Pairs count twice, so 0x82 gives 4. Other tags give none and move nothing.
std::optional<uint64_t> Reader::containerElements(uint8_t b) {
    if (b >= 0x90 && b <= 0x9F) return boundCount(b & 0x0F, 1);
    if (b >= 0x80 && b <= 0x8F) return uint64_t(boundCount(b & 0x0F, 2)) * 2;
    switch (b) {
        case 0xDC:
            return boundCount(get16(), 1);
        case 0xDD:
            return boundCount(get32(), 1);
        case 0xDE:
            return uint64_t(boundCount(get16(), 2)) * 2;
        case 0xDF:
            return uint64_t(boundCount(get32(), 2)) * 2;
        default:
            return std::nullopt;
    }
}

// Ext lengths leave out the type byte, so 1 is added, in 64 bits so that the largest length does
// not wrap. Coming from skip(), only 0xC1 reaches the default case.
uint64_t Reader::readPayloadLength(uint8_t b) {
    switch (b) {
        case 0xC4:
        case 0xD9:
            return get8();
        case 0xC5:
        case 0xDA:
            return get16();
        case 0xC6:
        case 0xDB:
            return get32();
        case 0xC7:
            return uint64_t(get8()) + 1;
        case 0xC8:
            return uint64_t(get16()) + 1;
        case 0xC9:
            return uint64_t(get32()) + 1;
        default:
            pos_--;
            fail("invalid MessagePack byte");
    }
}

void Reader::skip() {
    // Iterative, so a deeply nested value cannot exhaust the stack; every pending element needs a byte.
    uint64_t pending = 1;
    while (pending > 0) {
        pending--;
        const uint8_t b = get8();
        if (auto children = containerElements(b)) {
            pending += *children;
            continue;
        }
        const auto fixed = fixedPayload(b);
        const uint64_t n = fixed ? *fixed : readPayloadLength(b);
        need(n);
        pos_ += n;
    }
}

// A depth equal to maxDepth still passes. When a constructor throws, its destructor does not run,
// so the increment has to be undone by hand before fail().
Reader::DepthGuard::DepthGuard(Reader& r) : r_(r) {
    if (++r_.depth_ > r_.limits_.maxDepth) {
        r_.depth_--;
        r_.fail("nesting too deep");
    }
}

}  // namespace codec
