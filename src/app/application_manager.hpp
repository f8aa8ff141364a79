#pragma once
// The application-wide object: start-up of the managers, the late-step save, the device's country
// and language, and the analytics logging that holds events back until the SDK is ready.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/input_blocker.hpp"
#include "data/game_enums.hpp"
#include "engine/core/event.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/platform/analytics_stand_in.hpp"
#include "engine/platform/device_identity.hpp"

class ApplicationManager : public engine::Component {
public:
    using NamedParameters = std::vector<engine::AnalyticsParameter>;

    // The one the game made (src/game), or none: it never makes itself.
    static ApplicationManager* Instance();
    // Made by the game only, which destroys it with itself; answers the one already made.
    static ApplicationManager* Create();
    static bool IsInstanceNull();

    // The SDKs the events go to; none means the device's shared stand-ins. Set before the object is made.
    static void SetAnalytics(engine::NamedEventAnalytics* named, engine::StringMapAnalytics* stringMap);
    // The device the country and language are read from; none means the shared device.
    static void SetDeviceIdentity(engine::DeviceIdentity* device);

    // Upper-case country code of the device; "AA" when it gives none.
    std::string GetCountryCode() const;
    // The device language as a language number; English when the platform cannot name it.
    static int32_t GetLanguageCode();

    engine::Vec2 PreferUIResolution{720, 1280};
    float PreferWidthScale = 1;
    engine::Ref<engine::GameObject> LastSelectedGO;

    // Analytics. Named-parameter events wait in FBaseEvents until the dependency check succeeded.
    std::map<std::string, std::string> FlurryLogDict;
    struct FBLazyLog {
        std::function<bool()> CapturedFunc;
    };
    std::vector<FBLazyLog> FBaseEvents;  // main thread only

    // Starts the SDK's dependency check; its completion runs on a worker thread.
    void StartAnalyticsDependencyCheck();
    bool IsFBaseInitSync() const;
    void FBaseLogEvent(const std::string& name, const NamedParameters& parameters = {});
    // Logs the held-back events newest first once the SDK is ready (called once a frame).
    void ReplayHeldEvents();

    void LogEventLevelStart(GameModeType modeType, int value);
    void LogEventGoldSpend(const std::string& dataID);
    void LogEventService(const std::string& key, const std::string& value);
    void LogEventLevelItem(int value);
    void LogInGameFlowEvent(const std::string& key, const std::string& value);
    // The string-map SDK, for the events other screens send to it directly.
    void StringMapLogEvent(const std::string& name, const std::map<std::string, std::string>& parameters);

    // Where gold is spent when no screen says otherwise: "Main", or in play the mode with "_Result"
    // while a result screen is on the popup stack.
    static std::string GoldSpendPlace();

    // "1" for stages 0..299, "2", "3", "4" up to 1199, empty beyond.
    static std::string StageGroup(int stageIndex);

    // Layout width for a screen and the width scale that goes with it.
    static engine::Vec2 LayoutFor(int pixelWidth, int pixelHeight);

    // One more (true) or one fewer (false) request for the input blocker; the back key is ignored while
    // any is open.
    void SetPreventEmpty(bool isActive);
    int PreventEmptyCount() const { return blocker_.PreventEmptyCount(); }

    // The dependency check's completion writes into this object; it is waited for before it goes, also
    // when the engine is torn down without destroy calls.
    ~ApplicationManager() override;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    // The layout width and width scale of the screen as it is now (at wake, and after a resize).
    void InitScreenSetting();

private:
    void InitMiscSetting();
    void InitSceneSetting(engine::Scene* scene);
    // Closes the top popup, else pauses play or opens the exit popup.
    void OnBackKey();

    InputBlocker blocker_;
    engine::ListenerToken sceneLoadedToken_ = 0;
    engine::NamedEventAnalytics& Named() const;
    engine::StringMapAnalytics& StringMap() const;

    mutable std::mutex FBaseSyncObject;
    bool isFBaseInitSync_ = false;  // guarded by FBaseSyncObject
    engine::NamedEventAnalytics* named_ = nullptr;
    engine::StringMapAnalytics* stringMap_ = nullptr;
};
