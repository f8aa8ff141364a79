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

// What the scene flow calls in the layers above it; each is filled at boot and skipped while empty.
struct SceneFlowServices {
    std::function<void(int stageIndex)> StartStage;
    std::function<void()> StartGameModeInfinity;
    std::function<void(int addScore, engine::Vec3 position)> DoScoreDirector;
    std::function<void(float period)> DoCameraShake;
    std::function<void()> SetupMainMenu;
    std::function<void(const UserRewardInfo&)> DirectorUserRewardInfo;
    std::function<void(int64_t gold)> OpenStarReward;
    std::function<void(engine::Vec3 from, engine::Vec3 to)> FlyRewardIcon;
    std::function<void(int count, engine::Vec3 position)> ShowExtraBallText;
    // The heads-up display's pause button, for the back key in play.
    std::function<void()> OnClickPauseBtn;
};

class SceneStateManager : public engine::Component, public IMessageService {
public:
    static constexpr std::string_view kNoInterstitialAds = "NoInterstitialAds";

    static SceneStateManager* Instance();
    static bool IsInstanceNull();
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
    BT_GameStateParam _gameStateParam;
};
