/*
 * Runs the application-wide object: it sizes the layout, routes the back key, triggers the save
 * checks each frame and sends analytics to two SDKs. Events for the named-parameter SDK are queued
 * until a worker thread reports its dependencies ready, and update() then drains the queue;
 * string-map events go out at once. The ready flag is the one member shared between threads and is
 * guarded by a mutex. SDK pointers are picked up in awake(), so they have to be set before that.
 */
#include "app/application_manager.hpp"

#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/tween.hpp"
#include "foundation/popup.hpp"

#include <algorithm>
#include <cctype>

#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/device_identity.hpp"
#include "engine/ui/event_system.hpp"
#include "foundation/sound_manager.hpp"

namespace {

// A function-local static, so the reference is constructed on first use and does not depend on the
// initialization order of other globals.
engine::Ref<ApplicationManager>& instanceRef() {
    static engine::Ref<ApplicationManager> ref;
    return ref;
}

struct AnalyticsTargets {
    engine::NamedEventAnalytics* named = nullptr;
    engine::StringMapAnalytics* stringMap = nullptr;
};
AnalyticsTargets& targets() {
    static AnalyticsTargets t;
    return t;
}

engine::DeviceIdentity*& deviceOverride() {
    static engine::DeviceIdentity* d = nullptr;
    return d;
}

// The override is looked up on each call, so unlike the analytics targets it can be changed while
// the manager exists.
engine::DeviceIdentity& device() {
    return deviceOverride() ? *deviceOverride() : engine::DeviceIdentity::shared();
}

constexpr int32_t kEnglish = 10;
// The engine does not know the panel's density; phones of the layout's size are near this.
constexpr int kReferenceDpi = 320;

}  // namespace

void ApplicationManager::SetAnalytics(engine::NamedEventAnalytics* named,
                                      engine::StringMapAnalytics* stringMap) {
    targets() = {named, stringMap};
}

void ApplicationManager::SetDeviceIdentity(engine::DeviceIdentity* d) {
    deviceOverride() = d;
}

ApplicationManager* ApplicationManager::Instance() {
    return instanceRef().get();
}

ApplicationManager* ApplicationManager::Create() {
    if (auto* a = instanceRef().get()) return a;
    auto* go = engine::GameObject::create("ApplicationManager");
    auto* a = go->addComponent<ApplicationManager>();
    instanceRef() = a;
    return a;
}

bool ApplicationManager::IsInstanceNull() {
    return !instanceRef();
}

void ApplicationManager::awake() {
    engine::dontDestroyOnLoad(gameObject());
    named_ = targets().named;
    stringMap_ = targets().stringMap;
    // Filled only when empty, so a manager made later in the same process does not fill the table
    // twice.
    if (Constant::GridAroundRelativeXY.empty()) Constant::FillGridAroundRelativeXY();
    // Gives reward fly-outs an origin before any control has been pressed.
    LastSelectedGO = gameObject();
    InitScreenSetting();
    // The listener captures this, so the token is kept for onDestroy() to remove it.
    sceneLoadedToken_ =
        engine::Engine::get().scenes().sceneLoaded.add([this](engine::Scene* s) { InitSceneSetting(s); });
}

// Repeats the wait for the case where onDestroy() never ran. The analytics object is called here,
// so it must outlive the manager.
ApplicationManager::~ApplicationManager() {
    Named().waitForCheck();
}

void ApplicationManager::onDestroy() {
    // The dependency check's completion touches this object; let it finish first.
    Named().waitForCheck();
    engine::Engine::get().scenes().sceneLoaded.remove(sceneLoadedToken_);
    // Clears the shared reference only if it still points here, so a different current instance is
    // left alone.
    if (instanceRef().get() == this) instanceRef() = nullptr;
}

// Height is fixed at 1280 and width follows the aspect ratio: 1080x1920 gives 720, 1080x2400 gives
// 576, 1536x2048 gives 960. A zero or negative size falls back to 720x1280, which also avoids
// dividing by zero.
engine::Vec2 ApplicationManager::LayoutFor(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return {720, 1280};
    return {static_cast<float>(pixelWidth) * 1280.0f / static_cast<float>(pixelHeight), 1280};
}

void ApplicationManager::InitScreenSetting() {
    const auto& screen = engine::Engine::get().screen();
    PreferUIResolution = LayoutFor(screen.pixelWidth, screen.pixelHeight);
    // Shrinks for narrow screens but never enlarges: width 576 gives 0.8, width 960 gives 1.
    PreferWidthScale = std::min(1.0f, PreferUIResolution.x / 720.0f);
    engine::logInfo("WIDTH:", screen.pixelWidth, ", HEIGHT:", screen.pixelHeight, ", DPI:", kReferenceDpi);
}

void ApplicationManager::start() {
    engine::callNextFrame(gameObject(), [this] { InitMiscSetting(); });
}

void ApplicationManager::InitMiscSetting() {
    // Wakes the tween library's zero-delay queue once before anything relies on it.
    engine::callNextFrame(gameObject(), [] {});
}

void ApplicationManager::InitSceneSetting(engine::Scene*) {}

void ApplicationManager::SetPreventEmpty(bool isActive) {
    blocker_.SetPreventEmpty(isActive);
}

// One press does at most one thing, and the order decides which. An open blocker request or the
// title scene swallows the key; next the top popup closes, so a popup over a running game is
// closed before the game can be paused. The exit panel is reached only outside play with no popup
// open.
void ApplicationManager::OnBackKey() {
    if (blocker_.PreventEmptyCount() > 0 || SceneStateManager::IsInstanceNull()) return;
    const SceneState state = SceneStateManager::Instance()->TheState;
    if (state == SceneState::Title) return;
    if (auto* top = UIPopup::TopPopup()) {
        top->Close();
        return;
    }
    if (state == SceneState::Game) {
        SceneStateManager::Services().OnClickPauseBtn();
    } else if (auto* reg = SceneInstanceManager::Instance()) {
        if (auto* exitPanel = reg->TheUIExitPanel.get()) {
            // Activated before Open() is called on it.
            exitPanel->gameObject()->setActive(true);
            exitPanel->Open();
        }
    }
}

void ApplicationManager::update() {
    if (engine::Engine::get().input().keyDown(engine::Key::Back)) OnBackKey();
    ReplayHeldEvents();
}

void ApplicationManager::lateUpdate() {
    // Reward fly-outs start from the last pressed control.
    if (auto* selected = engine::ui::EventSystem::currentSelected())
        if (!selected->tag().empty() && selected->tag() != "PreventUI") LastSelectedGO = selected;
    // Comes after the selection tracking, which needs no user data; only the two dirty checks are
    // skipped.
    if (UserData::IsInstanceNull()) return;
    auto* u = UserData::Instance();
    u->CheckDirtyUserData();
    u->CheckDirtyLocalOnlyData();
}

std::string ApplicationManager::GetCountryCode() const {
    std::string code = device().countryCode();
    // The unsigned char parameter matters: std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    return code.empty() ? std::string(Constant::Service_DefaultCountryCode) : code;
}

// English is reached in two ways: quietly when the keyword maps to no language, and with an error
// logged when the lookup throws.
int32_t ApplicationManager::GetLanguageCode() {
    try {
        return LanguageFromKeyword(device().systemLanguage()).value_or(kEnglish);
    } catch (const std::exception& e) {
        engine::logError("ApplicationManager: no device language: ", e.what());
        return kEnglish;
    }
}

engine::NamedEventAnalytics& ApplicationManager::Named() const {
    return named_ ? *named_ : engine::NamedEventAnalytics::shared();
}

engine::StringMapAnalytics& ApplicationManager::StringMap() const {
    return stringMap_ ? *stringMap_ : engine::StringMapAnalytics::shared();
}

// The callback writes to this object from another thread, which is why both onDestroy() and the
// destructor wait for the check. If it reports failure the flag stays false and events go on being
// queued.
void ApplicationManager::StartAnalyticsDependencyCheck() {
    Named().checkDependencies([this](bool available) {
        // Worker thread: only the flag, under the lock.
        if (available) {
            std::lock_guard<std::mutex> lock(FBaseSyncObject);
            isFBaseInitSync_ = true;
        } else {
            engine::logError("ApplicationManager: analytics dependencies not available");
        }
    });
}

bool ApplicationManager::IsFBaseInitSync() const {
    std::lock_guard<std::mutex> lock(FBaseSyncObject);
    return isFBaseInitSync_;
}

// Before the SDK is ready, the name and parameters are captured by value, since the caller's
// references may be gone by the time of the replay.
void ApplicationManager::FBaseLogEvent(const std::string& name, const NamedParameters& parameters) {
    if (IsFBaseInitSync()) {
        Named().logEvent(name, parameters);
        return;
    }
    FBaseEvents.push_back({[this, name, parameters] {
        Named().logEvent(name, parameters);
        return true;
    }});
}

void ApplicationManager::ReplayHeldEvents() {
    if (FBaseEvents.empty() || !IsFBaseInitSync()) return;
    while (!FBaseEvents.empty()) {
        // The function is moved out and its entry popped before the call, so the queue is already
        // consistent if the call touches it.
        auto log = std::move(FBaseEvents.back().CapturedFunc);
        FBaseEvents.pop_back();
        if (log) log();
    }
}

void ApplicationManager::StringMapLogEvent(const std::string& name,
                                           const std::map<std::string, std::string>& parameters) {
    StringMap().logEvent(name, parameters);
}

// The index is zero-based: 299 gives "1" and 300 gives "2". From 1200 on the result is empty, so
// event names built from it simply have no group suffix.
std::string ApplicationManager::StageGroup(int stageIndex) {
    if (stageIndex < 300) return "1";
    if (stageIndex < 600) return "2";
    if (stageIndex < 900) return "3";
    if (stageIndex < 1200) return "4";
    return "";
}

// Modes other than Normal are not logged. Index 300 is sent as "GameStart2" with the one-based
// stage "301".
void ApplicationManager::LogEventLevelStart(GameModeType modeType, int value) {
    if (modeType != GameModeType::Normal) return;
    FlurryLogDict.clear();
    FlurryLogDict["StageStart_First"] = std::to_string(value + 1);
    StringMapLogEvent("GameStart" + StageGroup(value), FlurryLogDict);
}

std::string ApplicationManager::GoldSpendPlace() {
    if (SceneStateManager::IsInstanceNull() || SceneStateManager::Instance()->TheState != SceneState::Game)
        return "Main";
    const GameModeType mode = SceneStateManager::Instance()->GameStateParam().gameModeType;
    std::string place = mode == GameModeType::Normal     ? "Normal"
                        : mode == GameModeType::Infinity ? "Infinity"
                                                         : "Total";
    if (auto* reg = SceneInstanceManager::Instance()) {
        // Searches the whole stack, so a popup opened on top of a result panel still counts as
        // "_Result".
        for (const auto& p : UIPopup::LastPopupStack()) {
            const UIPopup* popup = p.get();
            // The null test on popup is essential: an empty stack entry would otherwise equal a
            // panel reference that is also empty.
            if (popup && (popup == reg->TheUIGameResultSuccessPanel.get() ||
                          popup == reg->TheUIGameResultFailurePanel.get() ||
                          popup == reg->TheUIGameInfinityResultPanel.get())) {
                place += "_Result";
                break;
            }
        }
    }
    return place;
}

void ApplicationManager::LogEventGoldSpend(const std::string& dataID) {
    const std::string place = GoldSpendPlace();
    // Logs each event to both SDKs twice, once as a total and once by place. Spending in Normal
    // play sends "GoldSpend" with the key "Total" and then "Normal", plus "GoldSpend_Total" and
    // "GoldSpend_Normal". The dictionary is cleared in between so the first key does not leak into
    // the second event.
    auto spend = [&](const std::string& event) {
        FlurryLogDict.clear();
        FlurryLogDict["Total"] = dataID;
        StringMapLogEvent(event, FlurryLogDict);
        FBaseLogEvent(event + "_Total", {{"DataID", dataID}});
        FlurryLogDict.clear();
        FlurryLogDict[place] = dataID;
        StringMapLogEvent(event, FlurryLogDict);
        FBaseLogEvent(event + "_" + place, {{"DataID", dataID}});
    };
    spend("GoldSpend");
    if (UserData::IsInstanceNull()) return;
    // A true result sends the same four logs again under the second event name.
    if (UserData::Instance()->ClearLastPurchaseAndGoldUseTimeStamp()) spend("AfterFirstGoldSpend");
}

void ApplicationManager::LogEventService(const std::string& key, const std::string& value) {
    FBaseLogEvent("Service_" + key, {{"Value", value}});
    FlurryLogDict.clear();
    FlurryLogDict[key] = value;
    StringMapLogEvent("Service", FlurryLogDict);
}

// The two SDKs get different shapes: the named one receives a separate event for each thing used,
// while the string-map one receives a single event at the end with everything gathered in the
// dictionary. Without user data that event still goes out, holding just the stage.
void ApplicationManager::LogEventLevelItem(int value) {
    const std::string g = StageGroup(value);
    const std::string stage = std::to_string(value + 1);
    FlurryLogDict.clear();
    FlurryLogDict["Stage"] = stage;
    if (!UserData::IsInstanceNull()) {
        const auto& r = UserData::Instance()->LastPlayRecordInfo();
        if (r.UseFirstChance) {
            FlurryLogDict["UseFirstChance"] = stage;
            FBaseLogEvent("GameEndItem" + g + "_UseFirstChance", {{"Stage", stage}});
        }
        if (r.LastChanceRealLogCount > 0) {
            FlurryLogDict["LastChanceUse"] = std::to_string(r.LastChanceRealLogCount);
            FBaseLogEvent("GameEndItem" + g + "_LastChanceUse",
                          {{"Stage", stage}, {"LastChanceRealLogCount", int64_t{r.LastChanceRealLogCount}}});
        }
        const int uses[4] = {r.Item1UseCount, r.Item2UseCount, r.Item3UseCount, r.Item4UseCount};
        for (int i = 0; i < 4; ++i) {
            if (uses[i] <= 0) continue;
            // The array index is zero-based but the names start at 1, so i = 2 becomes "Item3Use".
            const std::string item = "Item" + std::to_string(i + 1) + "Use";
            FlurryLogDict[item] = std::to_string(uses[i]);
            FBaseLogEvent("GameEndItem" + g + "_" + item, {{"Stage", stage}, {"UseCount", int64_t{uses[i]}}});
        }
    }
    StringMapLogEvent("GameEndItem" + g, FlurryLogDict);
}

// Here the key becomes the parameter name under one fixed event, whereas LogEventService() puts
// the key into the named event's own name.
void ApplicationManager::LogInGameFlowEvent(const std::string& key, const std::string& value) {
    FBaseLogEvent("FlowInGame", {{key, value}});
    FlurryLogDict.clear();
    FlurryLogDict[key] = value;
    StringMapLogEvent("FlowInGame", FlurryLogDict);
}
