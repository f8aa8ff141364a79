#pragma once
#include <map>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/pool.hpp"
#include "engine/render/text_renderer.hpp"

// The scene objects the board works with. The main scene's registry holds one, filled as the scene
// loads and its pools when it wakes; tests and developer programs fill their own. It sits this low
// because the registry and the board stand side by side.
struct BoardScene {
    engine::ObjectPool* ObjectBallPool = nullptr;
    engine::Ref<engine::GameObject> BallsParent;
    engine::Ref<engine::GameObject> BricksTransform;
    engine::Ref<engine::TextRenderer> FirstBallOriginTMText;  // "x{0}" next to the launch point
    engine::Ref<engine::GameObject> FirstBallIndicTrans;      // the launch-point marker
    engine::Ref<engine::GameObject> WarningRootTrans;         // the bottom-row warning
    engine::Ref<engine::GameObject> ExtraBallTextInstRoot;
    engine::Vec2 BricksStartPoint{-3.2f, -2.9f};  // centre of cell (0, 0)
    // Where flying coins and mana go (the coin counter and the mana gauge, in world units). The coin
    // counter's object, when there is one, is read where it stands when the coin flies.
    engine::Ref<engine::GameObject> CollectCoinTargetObject;
    engine::Vec2 CollectCoinTarget{-2.6f, 5.8f};
    engine::Vec2 ManaTarget{2.6f, -5.6f};
    // Effect pools by name ("BlockDestroyPool", "BlockBombCirclePool", ...); a missing pool shows nothing.
    std::map<std::string, engine::ObjectPool*> EffectPools;
    // The iron-block item: its template and the object it stands under.
    std::string ItemIronBlockTemplate = "board/item_iron_block";
    engine::Ref<engine::GameObject> GameEnvironment;

    engine::Vec2 CoinTarget() const {
        if (auto* o = CollectCoinTargetObject.get()) {
            const auto p = o->transform().position();
            return {p.x, p.y};
        }
        return CollectCoinTarget;
    }
};
