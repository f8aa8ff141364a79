#include "data/data_manager.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "data/asset_path.hpp"
#include "data/codec/serializer.hpp"
#include "data/constant.hpp"
#include "data/localization_source.hpp"
#include "data/tables/table_assets.hpp"
#include "data/user_data.hpp"
#include "foundation/async_loader.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine.hpp"
#include "engine/io/file_system.hpp"
#include "engine/net/http_client.hpp"
#include "engine/render/sprite_renderer.hpp"

bool DataManager::IsAsyncLoadCompleted = false;

namespace {

engine::Ref<DataManager>& instanceRef() {
    static engine::Ref<DataManager> ref;
    return ref;
}

DataManager::TableSource& tableSource() {
    static DataManager::TableSource source;
    return source;
}

int& stageVariantCount() {
    static int count = kStageTableVariantCount;
    return count;
}

std::string& editorBaseOverride() {
    static std::string url;
    return url;
}

std::optional<bool>& editorOverride() {
    static std::optional<bool> v;
    return v;
}

// Designer tables are small; anything past this is a broken asset, not a table.
constexpr size_t kMaxTableBytes = 32u << 20;

std::optional<std::vector<uint8_t>> readBakedAsset(const std::string& name) {
    auto text = engine::readAll(assetPath(name), kMaxTableBytes);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

// False when the table cannot be used; `clean` false also when it decoded with repeated keys (each
// logged, the first value kept, as for a repeated row ID).
template <class T>
bool decodeTable(const std::string& name, const std::vector<uint8_t>& bytes, T& out, bool& clean) {
    std::vector<std::string> repeated;
    codec::ReaderLimits limits;
    limits.repeatedKeys = &repeated;
    auto d = codec::decodePlain<T>(bytes, limits);
    if (!d.ok() || !d.value) {
        engine::logError("DataManager: table ", name, " does not decode: ", d.ok() ? "nil" : d.error);
        clean = false;
        return false;
    }
    for (const auto& key : repeated)
        engine::logError("DataManager: table ", name, " repeats key ", key, "; the first is kept");
    if (!repeated.empty()) clean = false;
    out = std::move(*d.value);
    return true;
}

// DataDict by ID in array order; a missing or repeated ID is a broken table.
template <class Row>
bool buildDict(const std::string& name, std::optional<std::vector<std::optional<Row>>>& rows,
               RowDict<Row>& dict) {
    dict.clear();
    if (!rows) return true;
    bool ok = true;
    for (auto& row : *rows) {
        if (!row || !row->ID) {
            engine::logError("DataManager: table ", name, " has a row without ID");
            ok = false;
            continue;
        }
        if (!dict.emplace(*row->ID, &*row).second) {
            engine::logError("DataManager: table ", name, " repeats ID ", *row->ID);
            ok = false;
        }
    }
    return ok;
}

std::optional<nlohmann::json> readJsonObject(const codec::Text& text) {
    if (!text) return std::nullopt;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

bool spriteExists(const std::string& name) {
    return std::filesystem::exists(assetPath("sprites/" + name + ".svg"));
}

bool templateExists(const std::string& name) {
    return std::filesystem::exists(assetPath("ui/" + name + ".json"));
}

// Keys (resource paths of the rows, each once, in row order) and the names they resolve to. Names that
// have no file yet are kept and reported in one line per asset.
void fillNames(const std::string& what, const std::vector<std::string>& paths, std::vector<std::string>& keys,
               std::vector<std::string>& values, std::map<std::string, std::string>* dict,
               bool (*exists)(const std::string&)) {
    std::set<std::string> seen;
    std::vector<std::string> missing;
    for (const auto& p : paths) {
        if (p.empty() || !seen.insert(p).second) continue;
        keys.push_back(p);
        values.push_back(p);
        if (dict) (*dict)[p] = p;
        if (!exists(p)) missing.push_back(p);
    }
    if (!missing.empty()) {
        std::string list;
        for (size_t i = 0; i < missing.size() && i < 4; ++i)
            list += (i ? ", " : "") + missing[i];
        if (missing.size() > 4) list += ", ...";
        engine::logWarning("DataManager: ", missing.size(), " ", what, " not found yet: ", list);
    }
}

template <class Row, class F>
std::vector<std::string> pathsOf(const std::optional<std::vector<std::optional<Row>>>& rows, F get) {
    std::vector<std::string> out;
    if (rows)
        for (const auto& r : *rows)
            if (r && get(*r)) out.push_back(*get(*r));
    return out;
}

}  // namespace

const std::vector<DataManager::BuildLocalizationFontInfo>& DataManager::TheBuildLocalizationFontInfo() {
    static const std::vector<BuildLocalizationFontInfo> table = [] {
        const std::string root = "Assets/ProjectRoot/Resource/UI/Font/TMPFont/";
        struct Src {
            const char* name;
            const char* ext;
            std::vector<LanguageNumber> languages;
            int w, h;
        };
        const Src src[] = {
            {"NotoSans-Medium", ".ttf", {9, 34, 14, 20, 21, 28, 30, 39}, 512, 512},
            {"Titillium-Bold", ".otf", {10}, 512, 256},
            {"GodoB", ".ttf", {23}, 1024, 1024},
            {"NotoSansCJKjp-Medium", ".otf", {22}, 1024, 512},
            {"LeelawUI", ".ttf", {36}, 512, 256},
            {"NotoSansCJKsc-Medium", ".otf", {40}, 1024, 1024},
            {"NotoSansCJKtc-Medium", ".otf", {41}, 1024, 1024},
        };
        std::vector<BuildLocalizationFontInfo> out;
        for (const auto& s : src) {
            BuildLocalizationFontInfo i;
            i.Languages = s.languages;
            i.FontAssetPath = root + s.name + s.ext;
            i.OutputAssetPath = root + "Resources/Fonts & Materials/" + s.name + ".asset";
            i.MaterialPathNameOnly = root + "Resources/Fonts & Materials/" + s.name;
            i.ResourceOutputFontAssetPath = std::string("Fonts & Materials/") + s.name;
            i.ResourceMaterialPathNameOnly = i.ResourceOutputFontAssetPath;
            i.AtlasWidth = s.w;
            i.AtlasHeight = s.h;
            out.push_back(std::move(i));
        }
        return out;
    }();
    return table;
}

const std::array<std::string, 8>& DataManager::OrgTMFontMaterialPath() {
    static const std::array<std::string, 8> paths = [] {
        std::array<std::string, 8> p;
        const std::string root = "Assets/ProjectRoot/Resource/UI/Font/TMPFont/";
        p[0] = root + "TMFont Shadow.mat";
        for (int i = 1; i < 8; ++i)
            p[i] = root + "TMFont Shadow" + std::to_string(i + 1) + ".mat";
        return p;
    }();
    return paths;
}

void DataManager::SetTableSource(TableSource source) {
    tableSource() = std::move(source);
}

void DataManager::SetStageVariantCountForTests(int count) {
    stageVariantCount() = count;
}

DataManager* DataManager::Instance() {
    if (auto* m = instanceRef().get()) return m;
    IsAsyncLoadCompleted = true;
    auto* go = engine::GameObject::create("DataManager");
    auto* m = go->addComponent<DataManager>();
    if (!instanceRef()) instanceRef() = m;
    return instanceRef().get();
}

void DataManager::Initialize() {
    if (IsInstanceNull()) Instance();
}

bool DataManager::IsInstanceNull() {
    return !instanceRef();
}

void DataManager::awake() {
    if (instanceRef() && instanceRef().get() != this) return;  // a second manager does nothing
    engine::dontDestroyOnLoad(gameObject());
    instanceRef() = this;
    registered_ = true;
    UserData::DataLoadedEvent().remove(userDataToken_);
    userDataToken_ = UserData::DataLoadedEvent().add([] { DataManager::OnUserDataLoaded(); });
    LoadTables();
    InitFonts();
    InstallLocalizeTextSource();
}

void DataManager::onDestroy() {
    if (!registered_) return;
    UserData::DataLoadedEvent().remove(userDataToken_);
    if (instanceRef().get() == this) instanceRef() = nullptr;
}

std::optional<std::vector<uint8_t>> DataManager::ReadAsset(const std::string& name) {
    auto bytes = tableSource() ? tableSource()(name) : readBakedAsset(name);
    if (!bytes) {
        engine::logError("DataManager: table asset ", name, " is missing");
        tablesLoaded_ = false;
    }
    return bytes;
}

void DataManager::LoadTables() {
    auto load = [this](const char* name, RawDataBytesCollection& asset, auto& table) -> bool {
        auto bytes = ReadAsset(name);
        if (!bytes) return false;
        asset.Bytes = std::move(*bytes);
        if (!decodeTable(name, asset.Bytes, table, tablesLoaded_)) return false;
        asset.Bytes.clear();  // decoded once; only the stage variants are decoded again
        asset.Bytes.shrink_to_fit();
        return true;
    };
    auto dict = [this](const char* name, auto& rows, auto& d) {
        if (!buildDict(name, rows, d)) tablesLoaded_ = false;
    };

    // Bricks, with their brick and map-preview templates.
    BlockDataCollection blocks;
    if (load(kBlockTableAsset, RawDataBlockCollection, blocks)) {
        static_cast<BlockDataCollection&>(RawBlockDataCollection) = std::move(blocks);
        dict(kBlockTableAsset, RawBlockDataCollection.DataArray, RawBlockDataCollection.DataDict);
        auto& a = RawDataBlockCollection;
        fillNames(
            "brick templates",
            pathsOf(RawBlockDataCollection.DataArray, [](const BlockData& r) { return r.ResourcePath; }),
            a.ViewKeys, a.ViewValues, &a.ViewDict, templateExists);
        fillNames("preview templates",
                  pathsOf(RawBlockDataCollection.DataArray, [](const BlockData& r) { return r.PreviewPath; }),
                  a.PreviewKeys, a.PreviewValues, &a.PreviewDict, templateExists);
    }

    // Brick colours: sprite i of the colour asset goes to group i / 5, band i % 5.
    BlockColorDataCollection colors;
    if (load(kBlockColorTableAsset, RawDataBlockColorCollection, colors)) {
        static_cast<BlockColorDataCollection&>(RawBlockColorDataCollection) = std::move(colors);
        auto& t = RawBlockColorDataCollection;
        dict(kBlockColorTableAsset, t.DataArray, t.DataDict);
        auto& a = RawDataBlockColorCollection;
        fillNames("colour sprites", pathsOf(t.DataArray, [](const BlockColorData& r) { return r.PathKey; }),
                  a.ViewKeys, a.ViewValues, nullptr, spriteExists);
        const size_t groups = t.GroupIDs ? t.GroupIDs->size() : 0;
        t.SpritesByResPathIdxColorIdx.assign(groups, {});
        if (a.ViewValues.size() > groups * 5)
            engine::logError("DataManager: ", a.ViewValues.size(), " colour sprites for ", groups,
                             " groups; the extra ones are ignored");
        for (size_t i = 0; i < a.ViewValues.size() && i / 5 < groups; ++i)
            t.SpritesByResPathIdxColorIdx[i / 5][i % 5] = a.ViewValues[i];
    }

    // Balls: sprites and trail templates.
    BallDataCollection balls;
    if (load(kBallTableAsset, RawDataBallCollection, balls)) {
        static_cast<BallDataCollection&>(RawBallDataCollection) = std::move(balls);
        dict(kBallTableAsset, RawBallDataCollection.DataArray, RawBallDataCollection.DataDict);
        auto& a = RawDataBallCollection;
        fillNames("ball sprites",
                  pathsOf(RawBallDataCollection.DataArray, [](const BallData& r) { return r.SpritePath; }),
                  a.ViewKeys, a.ViewValues, &a.ViewDict, spriteExists);
        fillNames("ball particle templates",
                  pathsOf(RawBallDataCollection.DataArray, [](const BallData& r) { return r.ParticlePath; }),
                  a.ParticleKeys, a.ParticleValues, &a.ParticleDict, templateExists);
    }

    GameSettingDataCollection settings;
    if (load(kGameSettingTableAsset, RawDataGameSettingCollection, settings))
        static_cast<GameSettingDataCollection&>(RawGameSettingDataCollection) = std::move(settings);

    // Stages: every variant's bytes are kept, variant 0 is decoded now.
    RawDataStageCollection.clear();
    for (int v = 0; v < stageVariantCount(); ++v) {
        RawDataBytesCollection asset;
        if (auto bytes = ReadAsset(stageTableAsset(v))) asset.Bytes = std::move(*bytes);
        RawDataStageCollection.push_back(std::move(asset));
    }
    if (!OnChangeABTestingStageInfo(0)) tablesLoaded_ = false;

    // Infinity rows and their turn intervals.
    InfinityStageDataCollection infinity;
    if (load(kInfinityStageTableAsset, RawDataInfinityStageCollection, infinity)) {
        auto& t = RawInfinityStageDataCollection;
        static_cast<InfinityStageDataCollection&>(t) = std::move(infinity);
        dict(kInfinityStageTableAsset, t.DataArray, t.DataDict);
        t.TurnIntervalTree.clear();
        if (t.DataArray)
            for (auto& row : *t.DataArray)
                if (row) t.TurnIntervalTree.add(row->TurnMin - 1, row->TurnMax - 1, &*row);
    }

    // Market: only the package and subscription rows carry their decoded contents.
    MarketDataCollection market;
    if (load(kMarketTableAsset, RawDataMarketCollection, market)) {
        auto& t = RawMarketDataCollection;
        static_cast<MarketDataCollection&>(t) = std::move(market);
        dict(kMarketTableAsset, t.DataArray, t.DataDict);
        for (auto* kind : {&t.PackageTypeArray, &t.SubscriptionTypeArray})
            if (*kind)
                for (auto& row : **kind)
                    if (row) row->CustomDataHashtable = readJsonObject(row->CustomData);
    }

    ItemDataCollection items;
    if (load(kItemTableAsset, RawDataItemCollection, items)) {
        static_cast<ItemDataCollection&>(RawItemDataCollection) = std::move(items);
        dict(kItemTableAsset, RawItemDataCollection.DataArray, RawItemDataCollection.DataDict);
        auto& a = RawDataItemCollection;
        fillNames("item sprites",
                  pathsOf(RawItemDataCollection.DataArray, [](const ItemData& r) { return r.SpritePath; }),
                  a.ViewKeys, a.ViewValues, &a.ViewDict, spriteExists);
    }

    LocalizationDataCollection texts;
    if (load(kLocalizationTableAsset, RawDataLocalizationCollection, texts))
        static_cast<LocalizationDataCollection&>(RawLocalizationDataCollection) = std::move(texts);

    DailyRewardDataCollection daily;
    if (load(kDailyRewardTableAsset, RawDataDailyRewardCollection, daily)) {
        auto& t = RawDailyRewardDataCollection;
        static_cast<DailyRewardDataCollection&>(t) = std::move(daily);
        dict(kDailyRewardTableAsset, t.DataArray, t.DataDict);
        if (t.DataArray)
            for (auto& row : *t.DataArray)
                if (row) row->CustomDataHashtable = readJsonObject(row->CustomData);
    }
}

bool DataManager::OnChangeABTestingStageInfo(int index) {
    if (index < 0 || index >= static_cast<int>(RawDataStageCollection.size())) {
        engine::logError("DataManager: no stage-table variant ", index);
        return false;
    }
    const auto& bytes = RawDataStageCollection[index].Bytes;
    const std::string name = stageTableAsset(index);
    StageDataCollection decoded;
    bool clean = true;
    if (bytes.empty() || !decodeTable(name, bytes, decoded, clean)) {
        if (bytes.empty()) engine::logError("DataManager: stage-table variant ", index, " is empty");
        return false;
    }
    StageTable next;
    static_cast<StageDataCollection&>(next) = std::move(decoded);
    if (!buildDict(name, next.DataArray, next.DataDict)) return false;
    RawStageDataCollection = std::move(next);
    currentStageVariant_ = index;
    return true;
}

void DataManager::OnUserDataLoaded() {
    if (IsInstanceNull() || UserData::IsInstanceNull()) return;
    Instance()->ApplyStageVariantFromPlayer(UserData::Instance()->ABTestingIndex());
}

void DataManager::ApplyStageVariantFromPlayer(std::optional<int32_t> abTestingIndex) {
    if (!abTestingIndex) return;
    const int32_t index = *abTestingIndex;
    if (index == currentStageVariant_) return;
    if (index >= 0 && index < static_cast<int>(RawDataStageCollection.size()) &&
        OnChangeABTestingStageInfo(index))
        return;
    engine::logWarning("DataManager: the player's stage variant ", *abTestingIndex,
                       " is not in the tables; playing variant 0");
    if (currentStageVariant_ != 0) OnChangeABTestingStageInfo(0);
}

int DataManager::SpriteColumnForHP(int curValue, int maxValue) {
    if (maxValue == 0 || curValue == maxValue) return 0;
    if (curValue == 0) return 4;
    const float ratio = 1.0f - static_cast<float>(curValue) / static_cast<float>(maxValue);
    const float band = std::floor(ratio * 5.0f);
    if (!(band >= 0.0f)) return 0;  // also NaN
    return band > 4.0f ? 4 : static_cast<int>(band);
}

const SpriteRef& DataManager::SpriteWithHP(int resPathKeyIndex, int curValue, int maxValue) const {
    static const SpriteRef none;
    const auto& grid = RawBlockColorDataCollection.SpritesByResPathIdxColorIdx;
    if (resPathKeyIndex < 0 || resPathKeyIndex >= static_cast<int>(grid.size())) {
        engine::logError("DataManager: no colour group ", resPathKeyIndex);
        return none;
    }
    return grid[resPathKeyIndex][SpriteColumnForHP(curValue, maxValue)];
}

void DataManager::AssignSpriteWithHP(engine::SpriteRenderer& aSpriteRenderer, int resPathKeyIndex,
                                     int curValue, int maxValue) const {
    const auto& grid = RawBlockColorDataCollection.SpritesByResPathIdxColorIdx;
    if (resPathKeyIndex < 0 || resPathKeyIndex >= static_cast<int>(grid.size())) {
        engine::logError("DataManager: no colour group ", resPathKeyIndex);
        return;
    }
    aSpriteRenderer.sprite = grid[resPathKeyIndex][SpriteColumnForHP(curValue, maxValue)];
}

void DataManager::InitFonts() {
    LanguageFontMaterialsDict.clear();
    TMFontLanguagesDict.clear();
    auto* loader = FontAsyncLoader::Instance();
    engine::Ref<DataManager> self(this);
    for (const auto& info : TheBuildLocalizationFontInfo()) {
        for (LanguageNumber language : info.Languages) {
            LanguageFontMaterials m;
            m.Language = language;
            LanguageFontMaterialsDict[language] = std::move(m);
            // Every language asks for itself; the engine shares one face per file.
            loader->RegistLoader(engine::loadFontAsync(info.ResourceOutputFontAssetPath),
                                 [self, language](const FontAsyncLoader::Request& r) {
                                     auto* dm = self.get();
                                     if (!dm) return;
                                     if (!r->ok) {
                                         engine::logError("DataManager: font ", r->name, " did not load");
                                         return;
                                     }
                                     dm->LanguageFontMaterialsDict[language].FontAsset = r->name;
                                     dm->TMFontLanguagesDict.emplace(r->name, language);
                                 });
            for (int i = 0; i < 8; ++i) {
                const std::string name =
                    info.ResourceMaterialPathNameOnly + " Shadow" + (i == 0 ? std::string() : std::to_string(i + 1));
                loader->RegistLoader(engine::loadTextMaterialAsync(name),
                                     [self, language, i](const FontAsyncLoader::Request& r) {
                                         if (auto* dm = self.get())
                                             dm->LanguageFontMaterialsDict[language].Materials[static_cast<size_t>(i)] =
                                                 r->ok ? r->name : std::string();
                                     });
            }
        }
    }
}

bool DataManager::EditorRequestsEnabled() {
    if (editorOverride()) return *editorOverride();
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

void DataManager::SetEditorRequestsEnabledForTests(std::optional<bool> enabled) {
    editorOverride() = enabled;
}

void DataManager::SetEditorBaseUrlForTests(std::string url) {
    editorBaseOverride() = std::move(url);
}

void DataManager::etorRequest(const std::string& rest, const nlohmann::json& jsonObject,
                              std::function<void(const KalmorEditor::ResponseData*)> onComplete) {
    auto finish = [onComplete](const KalmorEditor::ResponseData* answer) {
        if (onComplete) onComplete(answer);
    };
    if (!EditorRequestsEnabled()) {
        engine::logWarning("DataManager: stage-editor requests are for developer builds only");
        finish(nullptr);
        return;
    }
    engine::HttpRequest request;
    request.method = "POST";
    const std::string& base =
        editorBaseOverride().empty() ? Constant::EditorServerURL() : editorBaseOverride();
    request.url = engine::cat(base, rest);
    request.timeoutSeconds = 30.0;
    request.body = jsonObject.dump(4);
    request.headers.emplace_back("Content-Type", "Application/json");
    engine::HttpClient::shared().send(std::move(request), [finish](const engine::HttpResponse& response) {
        if (!response.answered() || response.status < 200 || response.status >= 300) {
            engine::logWarning("DataManager: stage-editor request failed: ",
                               response.answered() ? engine::cat("HTTP ", response.status) : response.error);
            finish(nullptr);
            return;
        }
        auto parsed = KalmorEditor::ParseResponseData(response.body);
        KalmorEditor::ResponseData answer;
        if (parsed)
            answer = std::move(*parsed);
        else
            answer.error = true;
        finish(&answer);
    });
}
