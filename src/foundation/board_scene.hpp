#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/pool.hpp"
#include "engine/render/text_renderer.hpp"

// The board's effect pools. The board names each one's content template once (BoardEffectTemplates).
enum class BoardEffectPool {
    BlockDestroy,
    BlockBombCircle,
    BlockBombVert,
    BlockBombHorz,
    BlockBombPlus,
    BlockBombX,
    ItemLaserVert,
    ItemLaserHorz,
    ItemLaserPlus,
    ItemLaserCircle,
    ItemLaserX,
    ItemThunder,
    EffThunderLine,
    EffThunderPoly,
    EffCollectItemShow,
    EffFlyTrail,
    ExtraBallText,
    Count
};

// One pool per effect; a missing pool shows nothing.
class BoardEffectPoolSet {
public:
    engine::ObjectPool* get(BoardEffectPool key) const { return pools_[index(key)]; }
    void set(BoardEffectPool key, engine::ObjectPool* pool) { pools_[index(key)] = pool; }
    bool any() const {
        for (auto* p : pools_)
            if (p) return true;
        return false;
    }

private:
    static std::size_t index(BoardEffectPool key) { return static_cast<std::size_t>(key); }
    std::array<engine::ObjectPool*, static_cast<std::size_t>(BoardEffectPool::Count)> pools_{};
};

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
    BoardEffectPoolSet EffectPools;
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
