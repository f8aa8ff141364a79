#pragma once
// Records exchanged with the stage-editor development server as JSON, member names as keys.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KalmorEditor {

struct GridItemData {
    std::string DataID;
    int32_t DataObjectIndex = 0;
    int32_t HealthPoint = 0;
    int32_t BigAnchor = 0;  // non-zero on the base cell of a larger brick
};

// Cells row by row from the bottom, 11 per row.
struct GridItemDataCollection {
    std::vector<GridItemData> TheGridItemDatas;
};

struct StageInfoData {
    std::string DataID;
    std::optional<GridItemDataCollection> TheGridItemDataCollection;
};

struct EditorDataProtocol {
    std::string ColorGroupID = "BKCS001";
    int32_t ColorGroupIndex = 0;
    std::optional<StageInfoData> TheStageInfoData = StageInfoData{};
};

struct ResponseData {
    bool error = false;
    std::optional<EditorDataProtocol> TheEditorDataProtocol;
    std::optional<std::string> textValue;
};

struct BrushData {
    std::string SelectBlockID;
};

struct EditorUserData {
    std::string UserName = "kl4";
    std::string WorkSheet = "normal";
    std::string WorkingStageID = "stage0001";
    int32_t HealthPoint = 20;
    std::optional<BrushData> TheBrushData = BrushData{};
};

void to_json(nlohmann::json& j, const GridItemData& v);
void from_json(const nlohmann::json& j, GridItemData& v);
void to_json(nlohmann::json& j, const GridItemDataCollection& v);
void from_json(const nlohmann::json& j, GridItemDataCollection& v);
void to_json(nlohmann::json& j, const StageInfoData& v);
void from_json(const nlohmann::json& j, StageInfoData& v);
void to_json(nlohmann::json& j, const EditorDataProtocol& v);
void from_json(const nlohmann::json& j, EditorDataProtocol& v);
void to_json(nlohmann::json& j, const ResponseData& v);
void from_json(const nlohmann::json& j, ResponseData& v);
void to_json(nlohmann::json& j, const BrushData& v);
void from_json(const nlohmann::json& j, BrushData& v);
void to_json(nlohmann::json& j, const EditorUserData& v);
void from_json(const nlohmann::json& j, EditorUserData& v);

// The server's answer; nothing when the text is empty or no JSON object of the right shape.
std::optional<ResponseData> ParseResponseData(std::string_view text);

}  // namespace KalmorEditor

// A message record of three texts; nothing in the game makes or reads one.
struct FCMData {
    std::optional<std::string> type;
    std::optional<std::string> msg;
    std::optional<std::string> value;
};
