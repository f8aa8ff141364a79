/*
 * Keeps one process-wide manager that loads the designer tables and answers lookups on them,
 * chiefly health-to-sprite choice. awake() claims the shared reference, subscribes to the
 * player-data event, then loads tables and queues font loads whose callbacks fill the font
 * dictionaries later. When player data arrives, the static handler goes back through the shared
 * reference and switches the stage variant. Stage-editor requests are separate: they use static
 * state only and need no manager.
 */
#include "data/data_manager.hpp"

#include <algorithm>
#include <cmath>

#include "data/constant.hpp"
#include "data/localization_source.hpp"
#include "data/user_data.hpp"
#include "foundation/async_loader.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine.hpp"
#include "engine/net/http_client.hpp"
#include "engine/render/sprite_renderer.hpp"


namespace {

// Function-local statics are built on first call, so these three accessors work whatever order
// translation units are initialised in.
engine::Ref<DataManager>& instanceRef() {
    static engine::Ref<DataManager> ref;
    return ref;
}

std::string& editorBaseOverride() {
    static std::string url;
    return url;
}

// Three states: nullopt leaves the choice to the build, while true or false wins over it.
std::optional<bool>& editorOverride() {
    static std::optional<bool> v;
    return v;
}

}  // namespace

// Built once, on first call. A language must appear in one row only, because InitFonts() keys its
// entries by language: a second row would reset the entry and have both rows' loads write into it.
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
            // This path has neither the project root nor an extension, for example "Fonts &
            // Materials/GodoB". It is the form InitFonts() loads by; the rooted paths above are
            // not used there.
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
        // The first style carries no number, so p[1] ends in "Shadow2.mat" and p[7] in
        // "Shadow8.mat"; there is no "Shadow1". InitFonts() numbers its style names the same way.
        for (int i = 1; i < 8; ++i)
            p[i] = root + "TMFont Shadow" + std::to_string(i + 1) + ".mat";
        return p;
    }();
    return paths;
}

DataManager* DataManager::Instance() {
    return instanceRef().get();
}

DataManager* DataManager::Create() {
    if (auto* m = instanceRef().get()) return m;
    auto* go = engine::GameObject::create("DataManager");
    auto* m = go->addComponent<DataManager>();
    // awake() also sets the shared reference, so it is filled here only if still empty, and the
    // reference rather than m is returned.
    if (!instanceRef()) instanceRef() = m;
    return instanceRef().get();
}

bool DataManager::IsInstanceNull() {
    return !instanceRef();
}

void DataManager::awake() {
    if (instanceRef() && instanceRef().get() != this) return;  // a second manager does nothing
    engine::dontDestroyOnLoad(gameObject());
    instanceRef() = this;
    // Marks the instance that took the shared reference. A duplicate leaves awake() before this
    // point, so its onDestroy() touches neither the subscription nor the reference.
    registered_ = true;
    // Removing the previous token first keeps a repeated awake() from leaving two subscriptions
    // behind.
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

// The event handler captures no instance, so both singletons are checked here before either
// pointer is used.
void DataManager::OnUserDataLoaded() {
    if (IsInstanceNull() || UserData::IsInstanceNull()) return;
    Instance()->ApplyStageVariantFromPlayer(UserData::Instance()->ABTestingIndex());
}

// The range test comes before the decode, and a failure of either ends in the fallback. With three
// variants, index 5 is never decoded: it logs the warning and loads variant 0, unless 0 is already
// current. An index equal to the current one returns early and saves a decode.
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

// Splits lost health into five equal bands: 50 of 100 gives 0.5 * 5 = 2.5, band 2; 10 of 100 gives
// 4.5, band 4. Light damage still shows band 0, as 99 of 100 gives 0.05. A zero maximum returns
// first, which avoids dividing by it.
int DataManager::SpriteColumnForHP(int curValue, int maxValue) {
    if (maxValue == 0 || curValue == maxValue) return 0;
    if (curValue == 0) return 4;
    const float ratio = 1.0f - static_cast<float>(curValue) / static_cast<float>(maxValue);
    const float band = std::floor(ratio * 5.0f);
    // Health above the maximum lands here: 150 of 100 gives -2.5, floored to -3, so band 0.
    // Negative health goes past 4 and is capped below. Both limits are tested on the float, since
    // converting an out-of-range float to int is undefined.
    if (!(band >= 0.0f)) return 0;  // also NaN
    return band > 4.0f ? 4 : static_cast<int>(band);
}

const SpriteRef& DataManager::SpriteWithHP(int resPathKeyIndex, int curValue, int maxValue) const {
    // Static because the function returns a reference, which must outlive the call.
    static const SpriteRef none;
    const auto& grid = RawBlockColorDataCollection.SpritesByResPathIdxColorIdx;
    if (resPathKeyIndex < 0 || resPathKeyIndex >= static_cast<int>(grid.size())) {
        engine::logError("DataManager: no colour group ", resPathKeyIndex);
        return none;
    }
    // Only the group needs a range check, as the column is always 0 to 4. The reference points
    // into the table, so it must not be kept across a change to the grid.
    return grid[resPathKeyIndex][SpriteColumnForHP(curValue, maxValue)];
}

void DataManager::AssignSpriteWithHP(engine::SpriteRenderer& aSpriteRenderer, int resPathKeyIndex,
                                     int curValue, int maxValue) const {
    const auto& grid = RawBlockColorDataCollection.SpritesByResPathIdxColorIdx;
    if (resPathKeyIndex < 0 || resPathKeyIndex >= static_cast<int>(grid.size())) {
        engine::logError("DataManager: no colour group ", resPathKeyIndex);
        // An unknown group leaves the renderer with the sprite it had, whereas SpriteWithHP()
        // answers an empty name.
        return;
    }
    aSpriteRenderer.sprite = grid[resPathKeyIndex][SpriteColumnForHP(curValue, maxValue)];
}

void DataManager::InitFonts() {
    LanguageFontMaterialsDict.clear();
    TMFontLanguagesDict.clear();
    auto* loader = FontAsyncLoader::Instance();
    // The callbacks may run after this call has returned, so they hold a Ref instead of a bare
    // this and check it before writing.
    engine::Ref<DataManager> self(this);
    for (const auto& info : TheBuildLocalizationFontInfo()) {
        for (LanguageNumber language : info.Languages) {
            LanguageFontMaterials m;
            m.Language = language;
            // The entry is made before its loads are queued, so a language is present in the
            // dictionary even while its font is pending or after it fails.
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
                                     // emplace keeps an existing entry, so when several languages
                                     // share a font name, the one whose callback runs first stays.
                                     dm->TMFontLanguagesDict.emplace(r->name, language);
                                 });
            // Fills slots 0 to 7: slot 0 loads the name ending in " Shadow", slot 1 " Shadow2",
            // slot 7 " Shadow8". A failed style stores an empty name without logging here, while a
            // failed font leaves FontAsset untouched.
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
    // Lets callers pass an empty onComplete; calling an empty std::function would throw.
    auto finish = [onComplete](const KalmorEditor::ResponseData* answer) {
        if (onComplete) onComplete(answer);
    };
    if (!EditorRequestsEnabled()) {
        engine::logWarning("DataManager: stage-editor requests are for developer builds only");
        // When requests are disabled the callback runs before etorRequest() returns, so callers
        // must be ready for it at once.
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
        // Only 2xx statuses reach the parser; a 302 or 404 is reported as nullptr, like a
        // transport failure.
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
        // answer is local to this callback, so the receiver must copy what it needs and not keep
        // the pointer.
        finish(&answer);
    });
}
