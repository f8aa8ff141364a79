#pragma once
#include <set>
#include <string>
#include <vector>

#include "board/board_records.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/behaviour_tree.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"

class KLWorld;
class ObjectBall;

// One brick on the board: falls into its cell, drops a row when the world says so (unless held),
// shows its health, flashes when hit, answers balls and actions, and reports its break once.
// What a ball does after touching a brick.
enum class BallContact {
    PassThrough,  // items and breaking bricks: fly on
    Reflect,
    FanUp,  // the fan sends the ball upward at a random angle
    Warp,   // out of the warp exit
};

class ObjectBrick : public engine::Component {
public:
    enum class State {
        None = 0,
        Appearance = 1,
        Ready = 2,
        ItemPop = 3,
        Hit = 4,
        Destroy = 5,
        Dropdown = 6,
        Undo = 7,
        ExtraBall = 8,
        AbsorbExtraBall = 9
    };

    // Template parts. Renderer 0 is the body, 1 the flash overlay the same size; any others follow
    // the body.
    std::vector<engine::Ref<engine::SpriteRenderer>> TheRenderers;
    std::vector<engine::Ref<engine::TextRenderer>> TheTexts;
    std::vector<engine::Ref<engine::ParticleSystem>> TheEffDecos;
    engine::Ref<engine::TextRenderer> HPText;
    engine::Ref<engine::Collider2D> TheCollider;
    engine::Ref<engine::Animator> TheAnimator;

    BlockData TheBlockData;
    std::string DataID;
    int HealthPoint = 0;
    int GridIndex = 0;
    int HorzIndex = 0, VertIndex = 0;
    int OriginHorzIndex = 0, OriginVertIndex = 0;
    std::string ColorID;
    int ShieldOddIndex = 0;
    bool IsDestroying = false;
    State TheState = State::None;
    float Monmentum = 0;
    int LastDamageActionFrameCount = -1;
    std::set<int> DamageActionGridCache;

    struct FallParam {
        float TargetYOffset = 0;
        bool NeedPositioningState = false;
        bool NeedPreventDropdown = false;
    };
    FallParam TheBTAppearanceParam, TheBTDropdownParam;
    struct ItemPopParam {
        engine::Vec2 FromPoint, TargetPoint;
        float TimeDelta = 0;
    } TheBTItemPopParam;
    struct UndoParam {
        float Elapsed = 0;
        std::vector<engine::Color> BeginColors, EndColors;
    } TheBTUndoParam;
    struct ExtraBallParam {
        bool NeedPositioningState = false;
        float TargetYOffset = 0, BeginYOffset = 0, TargetYDist = 0;
        engine::Vec2 Direction, MoveTargetPoint;
    } TheBTExtraBallParam;
    struct AbsorbParam {
        float ReturnVelocity = 0;
        engine::Vec2 MoveTargetPoint;
    } TheBTAbsorbExtraBallParam;

    static constexpr engine::Color kOverlayColor{0.75f, 0.5715f, 0.225f, 1};
    static constexpr engine::Color kAppearanceColor{1, 0.66f, 0, 1};

    // The world this brick belongs to; set by whoever creates the brick, before Init.
    void SetWorld(KLWorld* world) { world_ = world; }
    KLWorld* World() const { return world_; }

    void Init(const BlockData& aBlockData, int aHealthPoint, int aGridIndex, int aOriginHorzIndex,
              int aOriginVertIndex, int aHorzIndex, int aVertIndex, float appearMomentumRatio);
    // Decides from the world's grid whether to drop one row; in Dropdown until settled.
    void ChangeDropdownState();
    void ChangeItemPopState(engine::Vec2 fromPoint, engine::Vec2 targetPoint);
    void ChangeUndoState();
    void ChangeAbsorbExtraBallState();
    void ChangeState(State s) { TheState = s; }
    void UpdatePosition();
    void UpdateColorize();
    void UpdateHPText();
    void EnableBrick(bool isEnable);
    void OnGameItem(int type);
    // True for a live non-item brick in row 0 or below; breaks items and breaking bricks there.
    bool TestOverBoard(int turnCount, bool& needWarning);
    // Ends the brick once; with fromGameLogic it first tells the world (scoring, queue, removal).
    void Destroy(bool fromGameLogic);
    // A ball's contact and what the ball does next.
    BallContact OnTriggerBall(ObjectBall* aBall);
    void OnDamageAction(int attackPoint);
    void DoTriggerHit();
    void DoTriggerItem();

    // Width and height in cells; a size code below 10 is one cell.
    int Width() const { return WidthOf(TheBlockData.BigTypeInt); }
    int Height() const { return HeightOf(TheBlockData.BigTypeInt); }
    // The same of a size code (tens: width, units: height), for what shows a brick without one.
    static int WidthOf(int bigTypeInt);
    static int HeightOf(int bigTypeInt);
    bool IsItem() const { return TheBlockData.ItemTypeInt != 0; }
    bool IsSteel() const { return TheBlockData.ActionTypeInt == Constant::BrickActionTypeSteel; }
    // Steel, or a shield brick in its closed turn.
    bool IsShielded() const;
    bool IsItemTriggered() const { return _isItemTriggered; }
    // Anchor, anchor shield or steel: never drops.
    bool IsAnchoring() const;

    void update() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    // The behaviour every brick runs (built once).
    static const engine::bt::NodePtr& Tree();
    void UpdateFeature();
    void actReadyState();
    engine::bt::Status tickFall(FallParam& p, float dt, bool dropdown);
    void tickExtraBall(float dt);
    void tickAbsorb(float dt);
    void tickItemPop(float dt);
    void tickUndo(float dt);
    void tickFeedback(float dt);
    void tickFlight(float dt);
    void StartCounterFlight(bool coin);
    void StartExtraBallFlight(int count);
    void onTriggerCommon(int attackPoint, bool fromAction);
    void StartAppearanceFlash(float delay);
    static void TintFlyTrail(engine::GameObject* trail, bool coin);
    void SetOverlay(bool on, engine::Color c, float scale);
    void SetRendererSortingLayer(const std::string& layer, int order);
    void PlaySFX(int id) const;
    engine::Vec3 pos() const;
    void setPos(engine::Vec3 p);
    // Whether this brick rests, through bricks directly below, on an anchor or steel brick.
    bool IsHeld(int depth) const;

    KLWorld* world_ = nullptr;
    // One root per tree type (the main one): the tree every brick shares, from Init on.
    std::vector<engine::bt::NodePtr> BTreeRoots{nullptr};
    bool _isItemTriggered = false;
    std::vector<engine::Vec3> _rendererScales;
    float _appearMomentumRatio = 0.5f;
    // Feedback timers (-1: not running). Elapsed starts at minus the frame's delta, as a routine would.
    float hitElapsed_ = -1, itemElapsed_ = -1, appearDelay_ = -1, appearElapsed_ = -1;
    bool hitRunning_ = false, itemRunning_ = false, appearWaiting_ = false, appearRunning_ = false;
    float frameDelta_ = 0;
    // A coin or mana item flying to its counter.
    struct Flight {
        bool active = false;
        bool coin = true;
        float elapsed = 0;
        engine::Vec3 from;
        engine::Vec2 to;
    } flight_;
};
