// libFuzzer target: the LZ4 form and the saved-state, local-state and map decodes on arbitrary bytes.
// Whatever decodes must encode again and decode to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/codec/serializer.hpp"
#include "data/packed_records.hpp"

namespace {

template <class T>
void roundTrip(std::span<const uint8_t> in) {
    auto first = codec::decodeLz4<T>(in);
    if (!first.ok()) return;
    std::vector<uint8_t> once = codec::encodeLz4(first.value);
    auto second = codec::decodeLz4<T>(once);
    if (!second.ok()) __builtin_trap();
    if (codec::encodeLz4(second.value) != once) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    roundTrip<PackedUserData>(in);
    roundTrip<PackedLocalOnlyData>(in);
    roundTrip<StageMapData>(in);
    roundTrip<PackedGameTurnData>(in);
    return 0;
}
