#pragma once
#include <map>
#include <string>

#include "board/board_records.hpp"
#include "engine/core/object.hpp"
#include "engine/core/pool.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"

// The scene objects the board works with (the main scene's registry fills these in).
struct BoardScene {
    engine::ObjectPool* ObjectBallPool = nullptr;
    engine::Ref<engine::GameObject> BallsParent;
    engine::Ref<engine::GameObject> BricksTransform;
    engine::Ref<engine::TextRenderer> FirstBallOriginTMText;  // "x{0}" next to the launch point
    engine::Ref<engine::GameObject> FirstBallIndicTrans;      // the launch-point marker
    engine::Ref<engine::GameObject> WarningRootTrans;         // the bottom-row warning
    engine::Ref<engine::GameObject> ExtraBallTextInstRoot;
    engine::Vec2 BricksStartPoint{-3.2f, -2.9f};  // centre of cell (0, 0)
    // Where flying coins and mana go (the coin counter and the mana gauge, in world units).
    engine::Vec2 CollectCoinTarget{-2.6f, 5.8f};
    engine::Vec2 ManaTarget{2.6f, -5.6f};
    // Effect pools by name ("BlockDestroyPool", "BlockBombCirclePool", ...); a missing pool shows nothing.
    std::map<std::string, engine::ObjectPool*> EffectPools;
    // The iron-block item: its template and the object it stands under.
    std::string ItemIronBlockTemplate = "board/item_iron_block";
    engine::Ref<engine::GameObject> GameEnvironment;
};

// The designer data the board reads: brick rows, their templates and the health-coloured sprites.
class BoardContent {
public:
    virtual ~BoardContent() = default;
    // The brick-table row of an ID; none when unknown.
    virtual const BlockData* FindBlock(const std::string& id) const = 0;
    // A new object of the row's template under `parent`; none when it cannot be made.
    virtual engine::GameObject* InstantiateBrick(const BlockData& data, engine::GameObject* parent) = 0;
    // The sprite of colour group `group` for health cur of max.
    virtual std::string ColorSprite(int group, int cur, int max) const = 0;
    // The ball sprite of a ball row's SpritePath.
    virtual std::string BallSprite(const std::string& spritePath) const = 0;
    // The trail template of a ball row's ParticlePath; empty when the ball has none.
    virtual std::string BallTrail(const std::string&) const { return {}; }
};
