/*
 * Builds the effect pools from one fixed table and publishes them to the scene by key. Setup makes
 * a pool per row and gives the scene a raw pointer while this object keeps ownership, so it must
 * outlive the scene's use of them.
 */
#include "board/board_effect_pools.hpp"

#include "engine/content/library.hpp"

const std::vector<BoardEffectTemplate>& BoardEffectTemplates() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<BoardEffectTemplate> kTemplates = {
        {BoardEffectPool::BlockDestroy, "effect/brick_break", 6},
        {BoardEffectPool::BlockBombCircle, "effect/block_bomb_circle", 2},
        {BoardEffectPool::BlockBombVert, "effect/block_bomb_vert", 2},
        {BoardEffectPool::BlockBombHorz, "effect/block_bomb_horz", 2},
        {BoardEffectPool::BlockBombPlus, "effect/block_bomb_plus", 2},
        {BoardEffectPool::BlockBombX, "effect/block_bomb_x", 2},
        {BoardEffectPool::ItemLaserVert, "effect/item_laser_vert", 2},
        {BoardEffectPool::ItemLaserHorz, "effect/item_laser_horz", 2},
        {BoardEffectPool::ItemLaserPlus, "effect/item_laser_plus", 2},
        {BoardEffectPool::ItemLaserCircle, "effect/item_laser_circle", 2},
        {BoardEffectPool::ItemLaserX, "effect/item_laser_x", 2},
        {BoardEffectPool::ItemThunder, "effect/item_thunder", 1},
        {BoardEffectPool::EffThunderLine, "board/eff_thunder_line", 5},
        {BoardEffectPool::EffThunderPoly, "board/eff_thunder_poly", 9},
        {BoardEffectPool::EffCollectItemShow, "effect/collect_item_show", 4},
        {BoardEffectPool::EffFlyTrail, "effect/fly_trail", 4},
        {BoardEffectPool::ExtraBallText, "effect/extra_ball_text", 2},
    };
    return kTemplates;
}

void BoardEffectPools::Setup(BoardScene& scene, engine::GameObject* root) {
    // Running Setup again destroys the earlier pools, so nothing may still be using a pointer to
    // them.
    pools_.clear();
    for (const auto& t : BoardEffectTemplates()) {
        std::string name = t.templateName;
        pools_.push_back(std::make_unique<engine::ObjectPool>(
            [name](engine::GameObject* parent) {
                return engine::content::Library::shared().instantiate(name, parent);
            },
            root, t.prewarm));
        // The pointer still holds when the vector grows, since only the unique_ptr moves.
        scene.EffectPools.set(t.pool, pools_.back().get());
    }
}
