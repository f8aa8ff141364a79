/*
 * Maps four string names to component classes in the engine's type registry, each name spelled
 * exactly like its class; the function holds no state of its own.
 */
#include "app/app_components.hpp"

#include "app/scene_instance_manager.hpp"
#include "app/title_scene_entry.hpp"
#include "data/user_reward_item.hpp"
#include "engine/core/fields.hpp"
#include "services/ads/ui_ad_card.hpp"

void registerAppComponents() {
    engine::ComponentTypes::add<SceneInstanceManager>("SceneInstanceManager");
    engine::ComponentTypes::add<TitleSceneEntry>("TitleSceneEntry");
    engine::ComponentTypes::add<UserRewardItem>("UserRewardItem");
    engine::ComponentTypes::add<UIAdCard>("UIAdCard");
}
