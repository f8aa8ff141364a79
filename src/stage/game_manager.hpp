#pragma once
#include <functional>
#include <memory>
#include <string>

#include "board/ball_drag_controller.hpp"
#include "board/board_scene.hpp"
#include "board/game_manager_port.hpp"
#include "board/infinity_row_source.hpp"
#include "board/world.hpp"
#include "data/tables/editor_records.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

class UIGameMainPanel;
class UIPopup;

// The controller of play: owns the world and the undo snapshot, starts normal stages and infinity
// games, relays the world's messages to the display, keeps the per-play counters and plays the
// controller's own short sequences (score texts, camera shake, iron-block slide, the loss shake).
// It lives in the main scene and registers itself.
class GameManager : public engine::Component, public GameManagerPort, public AimFirePort, public BoardPlayState {
public:
    static GameManager* Instance();
    static bool IsInstanceNull() { return Instance() == nullptr; }

    // The counters of a volley that the undo snapshot does not hold; written with the snapshot at
    // every ready state, so an undo hands back the whole volley.
    struct TurnExtras {
        int ExtraBallCount = 0;
        int CollectCoinCount = 0;
        int ManaTotalCount = 0;
    };

    int LastStageFailIndex = 0;
    int CollectCoinCount = 0;
    int ManaTotalCount = 0;
    int ManaBrickCreateStep = 0;
    StageMapData LastStageMapData;
    std::unique_ptr<KLWorld> TheWorld;
    TurnExtras TheTurnExtras;

    // The board's scene objects when there is no registry to hand them (tests and developer programs
    // fill it before the controller wakes; one with a ball pool is kept even beside a registry).
    // Content defaults to the data manager's.
    BoardScene Scene;
    // The scene the board plays on: the registry's, else Scene.
    const BoardScene& Board() const { return *board_; }

    std::unique_ptr<BoardContent> Content;
    engine::Ref<UIGameMainPanel> TheHud;
    engine::Ref<BallDragController> TheAim;
    engine::Ref<engine::GameObject> TheCamera;

    // ---- stage starts
    void StartStage(int stageIndex, std::function<void()> onCompleteAction = nullptr);
    void BinaryStartStage(int stageIndex, std::function<void()> onCompleteAction);
    void WebStartStage(int stageIndex, std::function<void()> onCompleteAction = nullptr);
    void StartGameModeInfinity();
    void ChangeSelectBall(const std::string& dataID);
    // Starts a normal stage from a map already in memory (the stage start's last steps).
    void StartWithMap(const StageMapData& map, int stageIndex, std::function<void()> onCompleteAction);
    // Builds a stage map from the stage-editor answer; false with the reason when the answer does not
    // fit (item count not a multiple of 11, a stage number out of the table).
    static bool BuildWebStageMap(const KalmorEditor::EditorDataProtocol& answer, int stageCount,
                                 const BoardContent& content, StageMapData& out, std::string& error);

    BoardPlayState& PlayState() override { return *this; }
    bool IsPausePopupActive() override;
    void PlaySFX(int id) override;

    // ---- relay
    void SendMessage(const IMessage& message) override;
    void OnFireShooting(engine::Vec2 dir) override;
    void OnBallReturn(ObjectBall* aBall) override;
    void OnPopupAtInGame(UIPopup* aPopup);

    // ---- counters
    void AddSingleTurnBall(int count) { SingleTurnBallCount += count; }
    void AbsorbSingleTurnBallCount() { BallCount += SingleTurnBallCount; }
    void ResetCollectCoinCount() { CollectCoinCount = 0; }
    void ResetManaTotalCount() { ManaTotalCount = 0; }
    void SetImpactBallState() {
        ImpactBallState = true;
        ManaTotalCount = 0;
    }
    void OnBeginGetMana(int) override {}
    void OnEndGetMana(int quantity) override;
    void OnBeginGetCollectCoin(int quantity) override;
    void OnEndGetCollectCoin(int quantity) override;
    void LogEventLevelStart(GameModeType mode, int value) override;

    // ---- sequences
    void DoScoreDirector(int addScore, engine::Vec3 position) override;
    void DoCameraShake(float frequency, float period) override;
    void DoItemIronBlockDirector(bool isLeft) override;

    // ---- end of play, undo
    void OnGameOver(bool isSuccess) override;
    engine::Routine etorGameOverKLWorldDirector();
    void OnLastChance(bool use);
    void UndoTurn(bool isGatherBallState);
    // The stars of a normal-mode score against its stage row: 1 to 3.
    static int StarRank(int score, const StageData& row);
    // The developer key: every stage cleared with one star (not marked dirty).
    void ClearAllStagesForDevelopment();

    // True while the loss shake runs (tests and the headless dump read it).
    bool IsLossShaking() const { return lossShaking_; }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    // The world's messages: every ball back and ready to aim; the stage over.
    void OnAllBallReady();
    void OnWorldGameOver(bool isSuccess);
    // Hands the world its controller, display, scene and content; once, when the controller starts.
    void ConnectWorld();
    void OpenHud();
    void SetBallCountLabel();
    const StageData* StageRow(int index) const;
    engine::Routine etorBinaryStartStage(int stageIndex, std::function<void()> onCompleteAction);
    engine::Routine etorWebStartStage(int stageIndex, std::function<void()> onCompleteAction);
    engine::Routine etorLoadInfinityMap();
    engine::Routine etorCameraShake(float period);
    engine::Routine etorItemIronBlockDirector(bool isLeft);
    void ShakeCamera(float period, float amplitude, float pingPong, bool decays, bool* running);
    void StopRoutine(engine::RoutineId& id);

    engine::RoutineId _crtWebStartStage = 0, _crtBinaryStartStage = 0, _crtItemIronBlockDirector = 0,
                      _crtCameraShake = 0, _crtGameOver = 0;
    engine::ListenerToken popupToken_ = 0;
    BoardScene* board_ = &Scene;
    bool popupHooked_ = false;
    bool lossShaking_ = false;
    bool shakeRunning_ = false;
    uint64_t shakeTween_ = 0;
    std::unique_ptr<InfinityRowSource> infinityRows_;
};
