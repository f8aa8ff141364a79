// Start-up decodes every table at once and each stage start decodes a map: how long they take.
#include <benchmark/benchmark.h>

#include <fstream>

#include "data/asset_path.hpp"
#include "data/codec/serializer.hpp"
#include "data/packed_records.hpp"
#include "data/tables/localization_data.hpp"
#include "data/tables/stage_data.hpp"
#include "data/tables/table_assets.hpp"

namespace {

std::vector<uint8_t> readAsset(const std::string& name) {
    std::ifstream f(assetPath(name), std::ios::binary);
    // Stream-buffer iterators copy each byte as it is, where formatted reading would skip
    // whitespace. A file that does not open gives an empty vector.
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

template <class T>
void decodeTable(benchmark::State& state, const std::string& name) {
    // Read once ahead of the loop, so the time is decoding alone, without the disk.
    std::vector<uint8_t> bytes = readAsset(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(codec::decodePlain<T>(bytes));
    // Counts the encoded bytes, so the reported rate is input consumed, not the size of the
    // decoded table.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_DecodeLocalization(benchmark::State& s) {
    decodeTable<LocalizationDataCollection>(s, kLocalizationTableAsset);
}
void BM_DecodeStages(benchmark::State& s) {
    decodeTable<StageDataCollection>(s, stageTableAsset(0));
}

void BM_DecodeLateStageMap(benchmark::State& state) {
    // Stage maps go through the LZ4 decoder, unlike the plain tables above, so decompression is
    // part of this time.
    std::vector<uint8_t> bytes = readAsset("MapData/stage0240");
    for (auto _ : state)
        benchmark::DoNotOptimize(codec::decodeLz4<StageMapData>(bytes));
}

BENCHMARK(BM_DecodeLocalization);
BENCHMARK(BM_DecodeStages);
BENCHMARK(BM_DecodeLateStageMap);

}  // namespace
