// Writes a small seed corpus for the codec fuzzer: records in plain and LZ4 form.
#include <filesystem>
#include <fstream>
#include <string>

#include "data/codec/serializer.hpp"
#include "data/packed_records.hpp"

namespace {

// Each call creates or overwrites one file named `name` under `dir`, so running the tool again
// replaces the earlier seeds.
void write(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    // Binary mode stops platforms with text translation from altering newline bytes in the
    // records. The temporary stream closes at the end of the statement.
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output directory, is required; anything else exits with status 2
    // before a file is written.
    if (argc != 2) return 2;
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);

    PackedUserData user;
    user.ThePackedServiceData.emplace();
    user.ThePackedServiceData->SetDailyRewardDay(3);
    user.ThePackedUserPersonalData.emplace(std::string("seed-device"));
    PackedUserStageInfo stage;
    stage.SetStageID(std::string("stage0001"));
    user.ThePackedUserStageInfo = std::vector<std::optional<PackedUserStageInfo>>{stage};
    PackedUnifiedInventoryItem gold;
    gold.Quantity = 200;
    PackedUserUnifiedInventory inventory;
    // The dictionary is optional, so it has to be emplaced before the next line dereferences it to
    // add the Currency list.
    inventory.UnifiedInventoryDict.emplace();
    (*inventory.UnifiedInventoryDict)[UnifiedInventoryItemType::Currency] = InventoryItemList{gold, gold};
    user.ThePackedUserUnifiedInventory = inventory;
    user.GameModeIntDict.emplace();
    (*user.GameModeIntDict)[GameModeType::Infinity] = std::map<std::string, int32_t>{{"BestScore", 1200}};
    write(dir, "user_plain", codec::encodePlain(user));
    write(dir, "user_lz4", codec::encodeLz4(user));
    // A default-made record, so the corpus also holds one with none of the fields above filled in.
    write(dir, "user_empty", codec::encodePlain(PackedUserData{}));

    PackedLocalOnlyData local;
    local.TheWebAPIRequestQueue.emplace();
    PackedWebAPIRequestQueueItem request;
    request.URL = "LevelSet_vusk";
    request.Method = "POST";
    request.BodyJsonString = "{}";
    local.TheWebAPIRequestQueue->TheQueue.emplace(1, request);
    local.ThePackedMarketProductResultQueue.emplace();
    local.ThePackedMarketProductResultQueue->TheQueue.emplace(1, PaymentData(std::string("Linux")));
    write(dir, "local", codec::encodePlain(local));

    StageMapData map;
    map.StageID = "stage0001";
    // The grid must exist before `at` is called below; cell (3, 2) lies inside 11 by 4.
    map.TheBlockDatas.emplace(11, 4);
    StageMapBlockData cell;
    cell.DataID = "BLK001";
    cell.HealthPoint = 5;
    map.TheBlockDatas->at(3, 2) = cell;
    write(dir, "map_lz4", codec::encodeLz4(map));
    write(dir, "turn", codec::encodeLz4(PackedGameTurnData{}));
    return 0;
}
