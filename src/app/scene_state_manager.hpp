#pragma once
// The screen-state machine: Title while booting, Main for the menu, Game for play. Requests arrive as
// SceneChangeStateMessage through SendMessage; entering Main or Game does the ads, offers, banners,
// frames and panels of that state and starts play. It also hosts the queue of reward fly-outs.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "foundation/message.hpp"
#include "data/game_enums.hpp"
#include "data/packed_records.hpp"
#include "engine/core/behaviour_tree.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

enum class SceneState { Title = 0, Main = 1, Game = 2 };

class SceneChangeStateMessage final : public ISceneMessage {
public:
    std::string_view TypeName() const override { return "SceneChangeStateMessage"; }

    SceneState TheSceneState = SceneState::Title;
    std::optional<std::string> StringValue;  // "NoInterstitialAds" is the only option acted on
    int IntValue = 0;                        // the stage index for Game
    GameModeType TheGameModeType = GameModeType::Normal;
    bool IsFirstGameUser = false;
};

struct UserRewardInfo {
    PackedUnifiedInventoryItem InventoryItem;
    int SubType = 0;
    int Quantity = 0;
    engine::Vec3 FromPos;
    engine::Vec3 TargetPos;
};

// What the scene flow calls in the layers above it. Each body is the unconnected default (nothing
// happens); src/game installs the game's implementation (Upward<SceneFlowServices>::Install).
class SceneFlowServices {
public:
    virtual ~SceneFlowServices() = default;
    virtual void StartStage(int /*stageIndex*/) {}
    virtual void StartGameModeInfinity() {}
    virtual void DoScoreDirector(int /*addScore*/, engine::Vec3 /*position*/) {}
    virtual void DoCameraShake(float /*period*/) {}
    virtual void SetupMainMenu() {}
    virtual void DirectorUserRewardInfo(const UserRewardInfo&) {}
    // False when the game has no star-reward screen.
    virtual bool OpenStarReward(int64_t /*gold*/) { return false; }
    virtual void ShowExtraBallText(int /*count*/, engine::Vec3 /*position*/) {}
    // The heads-up display's pause button, for the back key in play.
    virtual void OnClickPauseBtn() {}
};

class SceneStateManager : public engine::Component, public IMessageService {
public:
    static constexpr std::string_view kNoInterstitialAds = "NoInterstitialAds";

    // The one the game made (src/game), or none: it never makes itself.
    static SceneStateManager* Instance();
    // Made by the game only, which destroys it with itself; answers the one already made.
    static SceneStateManager* Create();
    static bool IsInstanceNull();
    // The installed scene-flow services, else the unconnected defaults.
    static SceneFlowServices& Services();

    void SendMessage(const IMessage& message) override;
    SceneState TheState = SceneState::Title;
    std::deque<UserRewardInfo> UserRewardInfoQueue;

    // Main camera background by the chosen skin.
    void UpdateCameraBGColor();
    void ChangeState(SceneState state) { TheState = state; }
    void ChangeStateLazy(SceneState state);

    // The last Game request.
    struct BT_GameStateParam {
        int lastStageIndex = 0;
        GameModeType gameModeType = GameModeType::Normal;
        bool isFirstGameUser = false;
    };
    const BT_GameStateParam& GameStateParam() const { return _gameStateParam; }
    bool IsFirstMainState() const { return _isFirstMainState; }

    // Starts the oldest queued fly-out, if any; the menu's own pump calls it too.
    bool PumpUserRewardInfo();
    // A start queued now (behind an ad, a frame, a popup) runs only if no other state was entered
    // meanwhile: leaving play cancels every start it queued.
    static std::function<void()> WhileThisEntryLasts(std::function<void()> start);

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void OnMsg_SceneChangeStateMessage(const SceneChangeStateMessage& message);
    void actEnterMainState(const std::optional<std::string>& openMethod);
    void actEnterGameState();
    void CheckDeveloperKeys();
    engine::Routine etorCheckUserRewardInfoQueue();

    engine::bt::NodePtr BTreeRoot;  // the Scene tree, the one tree of this machine
    float _btTimeData = 0;
    bool _isFirstMainState = true;
    bool _isCachingGameScene = false;
    uint64_t entries_ = 0;  // entries into Main or Game so far
    BT_GameStateParam _gameStateParam;
};
