/*
 * Adds three component classes to the engine's type table, each under a string equal to its C++
 * class name.
 */
#include "app/app_components.hpp"

#include "app/scene_instance_manager.hpp"
#include "app/title_scene_entry.hpp"
#include "data/user_reward_item.hpp"
#include "engine/core/fields.hpp"

void registerAppComponents() {
    engine::ComponentTypes::add<SceneInstanceManager>("SceneInstanceManager");
    engine::ComponentTypes::add<TitleSceneEntry>("TitleSceneEntry");
    engine::ComponentTypes::add<UserRewardItem>("UserRewardItem");
}
