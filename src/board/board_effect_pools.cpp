/*
 * Builds the board's effect pools from one static table. Setup makes a pool per row, keeps
 * ownership in pools_ and enters a raw pointer in the scene's EffectPools under the row's pool
 * name, so this object must live as long as the scene uses those pointers.
 */
#include "board/board_effect_pools.hpp"

#include "engine/content/library.hpp"

const std::vector<BoardEffectTemplate>& BoardEffectTemplates() {
    static const std::vector<BoardEffectTemplate> kTemplates = {
        {"BlockDestroyPool", "effect/brick_break", 6},
        {"BlockBombCirclePool", "effect/block_bomb_circle", 2},
        {"BlockBombVertPool", "effect/block_bomb_vert", 2},
        {"BlockBombHorzPool", "effect/block_bomb_horz", 2},
        {"BlockBombPlusPool", "effect/block_bomb_plus", 2},
        {"BlockBombXPool", "effect/block_bomb_x", 2},
        {"ItemLaserVertPool", "effect/item_laser_vert", 2},
        {"ItemLaserHorzPool", "effect/item_laser_horz", 2},
        {"ItemLaserPlusPool", "effect/item_laser_plus", 2},
        {"ItemLaserCirclePool", "effect/item_laser_circle", 2},
        {"ItemLaserXPool", "effect/item_laser_x", 2},
        {"ItemThunderPool", "effect/item_thunder", 1},
        {"EffThunderLinePool", "board/eff_thunder_line", 5},
        {"EffThunderPolyPool", "board/eff_thunder_poly", 9},
        {"EffCollectItemShowPool", "effect/collect_item_show", 4},
        {"EffFlyTrailPool", "effect/fly_trail", 4},
        {"ExtraBallTextPool", "effect/extra_ball_text", 2},
    };
    return kTemplates;
}

void BoardEffectPools::Setup(BoardScene& scene, engine::GameObject* root) {
    // A repeated Setup frees the earlier pools here; the loop then overwrites the scene's entries
    // of the same names.
    pools_.clear();
    for (const auto& t : BoardEffectTemplates()) {
        std::string name = t.templateName;
        // The lambda captures its own string copy of the template name, so it stays valid when the
        // pool calls it after this pass of the loop.
        pools_.push_back(std::make_unique<engine::ObjectPool>(
            [name](engine::GameObject* parent) {
                return engine::content::Library::shared().instantiate(name, parent);
            },
            root, t.prewarm));
        scene.EffectPools[t.pool] = pools_.back().get();
    }
}
