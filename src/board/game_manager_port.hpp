#pragma once
#include "board/board_records.hpp"
#include "board/messages/messages.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

class ObjectBall;
class KLWorld;

// The state of one play that the controller and the board both read and write: the volley's balls and
// points, the chosen ball, the turn's snapshot for undo. The controller holds it; the board reaches it
// through GameManagerPort::PlayState().
struct BoardPlayState {
    int BallCount = 0;             // balls of the next volley
    int SingleTurnBallCount = 0;   // balls lent for the current turn only
    int ExtraBallCount = 0;        // balls won in the current volley, not yet in BallCount
    engine::Vec2 BallFirePoint;    // launch point of the next volley
    engine::Vec2 BallReturnPoint;  // where the first ball of the last volley landed
    engine::Vec2 BallStartPoint;   // launch point at the start of a play
    bool IsUndoProcessing = false;
    bool ImpactBallState = false;
    BallData SelectedBallData;
    PackedGameTurnData TheGameTurnData;
    int StageIndex = 0;                                               // the stage being played
    float ManaBrickCreateProb = Constant::ManaCreateBaseProbability;  // chance of an added mana brick

    void AddExtraBall(int count) { ExtraBallCount += count; }
    void AbsorbExtraBallCount() {
        BallCount += ExtraBallCount;
        ExtraBallCount = 0;
    }
    void ReturnSingleTurnBallCount() {
        BallCount -= SingleTurnBallCount;
        SingleTurnBallCount = 0;
    }
};

// What the world, its balls and bricks need of the game-scene controller. The controller implements
// it; tests use fakes.
class GameManagerPort {
public:
    virtual ~GameManagerPort() = default;

    virtual BoardPlayState& PlayState() = 0;
    // The world's three messages, dispatched by type.
    virtual void SendMessage(const IMessage& message) = 0;
    // A ball has come back; the controller relays it to the world as a ReturnBallGameManagerMessage.
    virtual void OnBallReturn(ObjectBall* aBall) = 0;
    // Floating score text at a world position.
    virtual void DoScoreDirector(int addScore, engine::Vec3 position) = 0;
    virtual void OnGameOver(bool isSuccess) = 0;
    virtual void DoCameraShake(float frequency, float period) = 0;
    virtual void DoItemIronBlockDirector(bool isLeft) = 0;
    virtual void OnBeginGetCollectCoin(int quantity) = 0;
    virtual void OnEndGetCollectCoin(int quantity) = 0;
    virtual void OnBeginGetMana(int quantity) = 0;
    virtual void OnEndGetMana(int quantity) = 0;
    // The analytics event of a stage started for the first time (the controller forwards it).
    virtual void LogEventLevelStart(GameModeType, int) {}
    // A sound effect of the board, by id.
    virtual void PlaySFX(int id) = 0;
    // True while the pause popup is open (its time does not count toward the speed-up).
    virtual bool IsPausePopupActive() { return false; }
};

// What the world needs of the heads-up display.
class GameHudPort {
public:
    virtual ~GameHudPort() = default;
    // Shows the world's score.
    virtual void UpdateScore(int score) = 0;
    // false: play the speed-up banner; true: hide it.
    virtual void DoGameSpeedAutoUp(bool needStop) = 0;
    // The first ball of a volley came back.
    virtual void OnReturnBallFirstTouch() = 0;
    // Any ball came back.
    virtual void OnReturnBallCommon() = 0;
    // The ball count grew in front of the player (an extra-ball brick reached the launch point).
    virtual void PopBallCount() = 0;
    // The object that hosts the world's waits that outlive a tick (the undo wait).
    virtual engine::GameObject* RoutineHost() = 0;
    // The world this display now shows (none once its controller is gone); the display reads the play
    // through it.
    virtual void WorldConnected(KLWorld*) {}
};
