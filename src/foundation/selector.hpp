#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

// Number of named members of an enumeration, for Selector::SelectOne<E>(). Each enumeration drawn
// from specialises it: template <> inline constexpr int kEnumNameCount<ShopType> = 6;
template <class E>
inline constexpr int kEnumNameCount = 0;

// xxHash32 of a counter's four little-endian bytes under a fixed seed.
class SelectorHash {
public:
    explicit SelectorHash(uint32_t seed = 0) : seed_(seed) {}
    uint32_t seed() const { return seed_; }
    uint32_t Hash(int32_t counter) const;
    // The hash as a float in [0, 1] (1 only when the float conversion rounds up to 2^32).
    float Value(int32_t counter) const;

private:
    uint32_t seed_;
};

// The game's one source of random numbers: every draw hashes the next value of a counter. The static
// draws are seeded from the wall clock at first use (or from the headless runner's --seed). An
// instance is a weighted picker with a counter of its own.
class Selector {
public:
    static constexpr int32_t kFirstCounter = INT32_MIN;

    // Static draws; main thread only.
    static float RandomValue();
    static bool DiceRandom(float value) { return value >= RandomValue(); }
    // [min, max). max must be above min; an empty range is logged and answers min.
    static int RandomRange(int min, int max);
    // [min, max].
    static float RandomRange(float min, float max);

    template <class T>
    static T SelectOne(std::span<const T> items) {
        T out{};
        if (items.size() == 1) {
            out = items[0];
        } else if (!items.empty()) {
            out = items[static_cast<size_t>(
                RangeForm(Hash(state().sequence), 0, static_cast<int>(items.size())))];
        }
        AdvanceSequence();
        return out;
    }
    template <class T>
    static T SelectOne(const std::vector<T>& items) {
        return SelectOne(std::span<const T>(items.data(), items.size()));
    }
    // A member of an enumeration numbered 0..n-1 (n = kEnumNameCount<E>).
    template <class E>
    requires std::is_enum_v<E>
    static E SelectOne() {
        constexpr int n = kEnumNameCount<E>;
        static_assert(n > 0, "specialise kEnumNameCount for this enumeration");
        E out{};
        if (n >= 2) out = static_cast<E>(RangeForm(Hash(state().sequence), 0, n));
        AdvanceSequence();
        return out;
    }

    // Test seam: fixes the seed and both counters (the next draw hashes storedData).
    static void SetStateForTesting(uint32_t seed, int32_t sequence = kFirstCounter,
                                   int32_t storedData = kFirstCounter);
    // Forgets the state, so the next draw seeds again (from the run options or the clock).
    static void ResetForTesting();
    static uint32_t Seed() { return state().hash.seed(); }
    static int32_t Sequence() { return state().sequence; }
    static int32_t StoredData() { return state().storedData; }

    // The counter step: 2147483646 wraps to the smallest int32, so 2147483647 is never used.
    static int32_t NextCounter(int32_t c) { return c == 2147483646 ? kFirstCounter : c + 1; }

    // The weighted picker.
    using OpFunc = std::function<float(float)>;
    using SequenceIndexFunc = std::function<int32_t()>;
    Selector(std::vector<float> probabilties, OpFunc opFunc, SelectorHash hashFunc,
             SequenceIndexFunc aHashFuncSequenceIndexFunc = nullptr);
    void SetProbabilties(std::vector<float> aProbabilties) { Probabilties = std::move(aProbabilties); }
    void ResetProbabilitiesToOrigin();
    void ReCalculateNormalizedProbabilties();
    // Picks an entry by the weights in use; false (and nothing changes) when none is picked.
    bool PickIndex(int& index);

    std::vector<float> Probabilties;
    OpFunc OperationFunc;
    SelectorHash HashFunc;
    std::vector<float> StoredProbabilties;
    std::vector<float> NormalizedProbabilties;
    float TotalProbability = 0;

private:
    struct State {
        SelectorHash hash;
        int32_t sequence = kFirstCounter;
        int32_t storedData = kFirstCounter;
    };
    static State& state();
    static std::optional<State>& slot();  // made at first use
    static uint32_t Hash(int32_t counter) { return state().hash.Hash(counter); }
    static int RangeForm(uint32_t h, int min, int max);
    static void AdvanceSequence() { state().sequence = NextCounter(state().sequence); }
    // After a draw from the data counter: both counters step (the data one by its own increment).
    static void AdvanceBoth();

    SequenceIndexFunc _hashFuncSequenceIndexFunc;
    int32_t _hashFuncSequenceIndex = kFirstCounter;
};

class SelectorExt {
public:
    // In-place shuffle: for n from the size down to 2, swap element n-1 with RandomRange(0, n).
    template <class T>
    static void ShuffleList(std::vector<T>& list) {
        for (int n = static_cast<int>(list.size()); n >= 2; --n) {
            int k = Selector::RandomRange(0, n);
            using std::swap;
            swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n - 1)]);
        }
    }
};
