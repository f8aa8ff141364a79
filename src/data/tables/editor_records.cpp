/*
 * Converts the stage-editor records to and from JSON and parses the server's answer.
 * ParseResponseData turns text into a JSON object and asks the library for a ResponseData, whose
 * from_json pulls in the nested records through their own from_json functions. Reading goes
 * through readMember, where an absent key leaves the default in place, and writing puts every
 * member out, with null for an empty optional.
 */
#include "data/tables/editor_records.hpp"

namespace KalmorEditor {
namespace {

// A key that is absent keeps the member's construction value; a null record is missing.
template <class T>
void readMember(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    // A null is not treated as absent here: converting it to a text, number, flag or list throws,
    // and ParseResponseData turns that into no result.
    if (it != j.end()) it->get_to(out);
}

// Chosen over the plain overload for optional members because its parameter type is more
// specialised. Here null has a meaning of its own.
template <class T>
void readMember(const nlohmann::json& j, const char* key, std::optional<T>& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_null()) {
        // Needed for members that start out filled: TheStageInfoData begins as an empty
        // StageInfoData, and a null in the text has to clear it.
        out.reset();
    } else {
        out = it->get<T>();
    }
}

template <class T>
nlohmann::json writeMember(const std::optional<T>& v) {
    // Both branches are spelled as JSON values so that the conditional has one type; an empty
    // optional keeps its key and gets null.
    return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

}  // namespace

void to_json(nlohmann::json& j, const GridItemData& v) {
    j = {{"DataID", v.DataID},
         {"DataObjectIndex", v.DataObjectIndex},
         {"HealthPoint", v.HealthPoint},
         {"BigAnchor", v.BigAnchor}};
}
void from_json(const nlohmann::json& j, GridItemData& v) {
    readMember(j, "DataID", v.DataID);
    readMember(j, "DataObjectIndex", v.DataObjectIndex);
    readMember(j, "HealthPoint", v.HealthPoint);
    readMember(j, "BigAnchor", v.BigAnchor);
}

void to_json(nlohmann::json& j, const GridItemDataCollection& v) {
    // The single key and value pair sits in its own braces, which makes the library build an
    // object and not a two-element array.
    j = {{"TheGridItemDatas", v.TheGridItemDatas}};
}
void from_json(const nlohmann::json& j, GridItemDataCollection& v) {
    readMember(j, "TheGridItemDatas", v.TheGridItemDatas);
}

void to_json(nlohmann::json& j, const StageInfoData& v) {
    j = {{"DataID", v.DataID}, {"TheGridItemDataCollection", writeMember(v.TheGridItemDataCollection)}};
}
void from_json(const nlohmann::json& j, StageInfoData& v) {
    readMember(j, "DataID", v.DataID);
    readMember(j, "TheGridItemDataCollection", v.TheGridItemDataCollection);
}

void to_json(nlohmann::json& j, const EditorDataProtocol& v) {
    j = {{"ColorGroupID", v.ColorGroupID},
         {"ColorGroupIndex", v.ColorGroupIndex},
         {"TheStageInfoData", writeMember(v.TheStageInfoData)}};
}
void from_json(const nlohmann::json& j, EditorDataProtocol& v) {
    readMember(j, "ColorGroupID", v.ColorGroupID);
    readMember(j, "ColorGroupIndex", v.ColorGroupIndex);
    readMember(j, "TheStageInfoData", v.TheStageInfoData);
}

void to_json(nlohmann::json& j, const ResponseData& v) {
    j = {{"error", v.error},
         {"TheEditorDataProtocol", writeMember(v.TheEditorDataProtocol)},
         {"textValue", writeMember(v.textValue)}};
}
void from_json(const nlohmann::json& j, ResponseData& v) {
    readMember(j, "error", v.error);
    readMember(j, "TheEditorDataProtocol", v.TheEditorDataProtocol);
    readMember(j, "textValue", v.textValue);
}

void to_json(nlohmann::json& j, const BrushData& v) {
    j = {{"SelectBlockID", v.SelectBlockID}};
}
void from_json(const nlohmann::json& j, BrushData& v) {
    readMember(j, "SelectBlockID", v.SelectBlockID);
}

void to_json(nlohmann::json& j, const EditorUserData& v) {
    j = {{"UserName", v.UserName},
         {"WorkSheet", v.WorkSheet},
         {"WorkingStageID", v.WorkingStageID},
         {"HealthPoint", v.HealthPoint},
         {"TheBrushData", writeMember(v.TheBrushData)}};
}
void from_json(const nlohmann::json& j, EditorUserData& v) {
    readMember(j, "UserName", v.UserName);
    readMember(j, "WorkSheet", v.WorkSheet);
    readMember(j, "WorkingStageID", v.WorkingStageID);
    readMember(j, "HealthPoint", v.HealthPoint);
    readMember(j, "TheBrushData", v.TheBrushData);
}

std::optional<ResponseData> ParseResponseData(std::string_view text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    try {
        return j.get<ResponseData>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a member of the wrong type
    }
}

}  // namespace KalmorEditor
