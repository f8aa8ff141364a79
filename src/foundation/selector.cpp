/*
 * Makes random numbers by hashing a running counter under a seed, so the same seed and counters
 * give the same draws. The static draws share one state, seeded on first use, with two counters:
 * RandomValue and RandomRange read storedData and then step both, while SelectOne reads and steps
 * only sequence. A Selector instance keeps apart from that state, with its own hash, counter and
 * weights, from which PickIndex chooses an entry.
 */
#include "foundation/selector.hpp"

#include <xxhash.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace {
// Floats just below 2^32 are 256 apart, so hashes from 4294967168 up convert to 2^32 and scale to
// exactly 1.
constexpr float kTwoToMinus32 = 1.0f / 4294967296.0f;
}  // namespace

uint32_t SelectorHash::Hash(int32_t counter) const {
    // Byte order fixed explicitly so the draws are the same on every machine.
    const auto u = static_cast<uint32_t>(counter);
    const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    return XXH32(bytes, sizeof bytes, seed_);
}

float SelectorHash::Value(int32_t counter) const {
    return static_cast<float>(Hash(counter)) * kTwoToMinus32;
}

std::optional<Selector::State>& Selector::slot() {
    static std::optional<State> s;
    return s;
}

Selector::State& Selector::state() {
    auto& s = slot();
    if (!s) {
        auto& opts = engine::Engine::get().options();
        // The low 32 bits of the local tick count, unless the run fixes the seed.
        uint64_t seed = opts.seedFixed ? opts.seed : static_cast<uint64_t>(engine::Time::nowTicks());
        s.emplace(State{SelectorHash(static_cast<uint32_t>(seed)), kFirstCounter, kFirstCounter});
    }
    return *s;
}

void Selector::SetStateForTesting(uint32_t seed, int32_t sequence, int32_t storedData) {
    slot().emplace(State{SelectorHash(seed), sequence, storedData});
}

void Selector::ResetForTesting() {
    slot().reset();
}

int Selector::RangeForm(uint32_t h, int min, int max) {
    // The span is 64-bit because max - min can overflow an int, as with -2000000000 and
    // 2000000000. A hash of 10 in the range 3 to 7 gives span 4 and 3 + 10 % 4 = 5; a span of 0
    // must leave before the modulo.
    const int64_t span = static_cast<int64_t>(max) - static_cast<int64_t>(min);
    if (span == 0) {
        engine::logError("Selector: empty range at ", min);
        return min;
    }
    return static_cast<int>(min + static_cast<int64_t>(h) % span);
}

void Selector::AdvanceBoth() {
    State& s = state();
    // A wrap here resets the data counter too, which lines the two up again after SelectOne has
    // moved the sequence on its own.
    if (s.sequence == 2147483646) {
        s.sequence = kFirstCounter;
        s.storedData = kFirstCounter;
    } else {
        ++s.sequence;
        // The data counter may run ahead of the sequence after a wrap by SelectOne; it wraps like an
        // unsigned number rather than overflowing.
        s.storedData = static_cast<int32_t>(static_cast<uint32_t>(s.storedData) + 1u);
    }
}

float Selector::RandomValue() {
    float v = static_cast<float>(Hash(state().storedData)) * kTwoToMinus32;
    AdvanceBoth();
    return v;
}

int Selector::RandomRange(int min, int max) {
    int v = RangeForm(Hash(state().storedData), min, max);
    AdvanceBoth();
    return v;
}

float Selector::RandomRange(float min, float max) {
    float v = min + ((max - min) * static_cast<float>(Hash(state().storedData))) * kTwoToMinus32;
    AdvanceBoth();
    return v;
}

Selector::Selector(std::vector<float> probabilties, OpFunc opFunc, SelectorHash hashFunc,
                   SequenceIndexFunc aHashFuncSequenceIndexFunc)
    : Probabilties(std::move(probabilties)),
      OperationFunc(std::move(opFunc)),
      HashFunc(hashFunc),
      _hashFuncSequenceIndexFunc(std::move(aHashFuncSequenceIndexFunc)) {
    StoredProbabilties.assign(Probabilties.size(), 0.0f);
    ResetProbabilitiesToOrigin();
}

// Weights handed to SetProbabilties take effect only here. The instance's counter is not rewound.
void Selector::ResetProbabilitiesToOrigin() {
    StoredProbabilties = Probabilties;
    ReCalculateNormalizedProbabilties();
}

void Selector::ReCalculateNormalizedProbabilties() {
    if (NormalizedProbabilties.size() != StoredProbabilties.size())
        NormalizedProbabilties.assign(StoredProbabilties.size(), 0.0f);
    TotalProbability = 0;
    for (float w : StoredProbabilties)
        TotalProbability += w;
    // Weights 1 and 3 become shares 0.25 and 0.75. A total of 0 makes every share 0, so PickIndex
    // finds nothing.
    for (size_t i = 0; i < StoredProbabilties.size(); ++i)
        NormalizedProbabilties[i] = TotalProbability > 0 ? StoredProbabilties[i] / TotalProbability : 0.0f;
}

bool Selector::PickIndex(int& index) {
    index = -1;
    int32_t s;
    if (_hashFuncSequenceIndexFunc) {
        s = _hashFuncSequenceIndexFunc();
    } else {
        s = _hashFuncSequenceIndex;
        _hashFuncSequenceIndex = NextCounter(_hashFuncSequenceIndex);
    }
    const float v = HashFunc.Value(s);
    float sum = 0;
    // With shares 0.25 and 0.75, a draw of 0.6 fails at 0.25 and passes at 1.0, which picks index
    // 1. A draw at or above the final sum picks nothing.
    for (size_t i = 0; i < NormalizedProbabilties.size(); ++i) {
        sum += NormalizedProbabilties[i];
        if (v < sum) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) return false;
    // The new weight counts from the next pick: if the operation halves the picked 3 of weights 1
    // and 3, the shares become 0.4 and 0.6.
    if (OperationFunc) {
        StoredProbabilties[static_cast<size_t>(index)] =
            OperationFunc(StoredProbabilties[static_cast<size_t>(index)]);
        ReCalculateNormalizedProbabilties();
    }
    return true;
}
