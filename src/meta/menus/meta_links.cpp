/*
 * Opens the menu's popups, looks up gold and item sprites, and converts points between canvas and
 * world. Registries, managers and the camera are fetched on each call, and nothing is kept between
 * calls. When one is absent the functions open nothing or return an empty value or an unconverted
 * position.
 */
#include "meta/menus/meta_links.hpp"

#include "app/scene_instance_manager.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "meta/meta_scene_instances.hpp"
#include "meta/settings/ui_setting_panel.hpp"
#include "meta/shop/ui_shop_popup_panel.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/stage_scene_instances.hpp"

// False means there was no panel, which lets a caller log it; true means Open was called.
bool ActivateAndOpen(UIPopup* panel) {
    if (!panel) return false;
    panel->gameObject()->setActive(true);
    panel->Open();
    return true;
}

void OpenShopPopup(ShopTab tab) {
    auto* meta = MetaSceneInstances::Instance();
    UIShopPopupPanel* shop = meta ? meta->TheUIShopPopupPanel.get() : nullptr;
    if (!shop) {
        engine::logInfo("menu: no shop in this scene");
        return;
    }
    shop->gameObject()->setActive(true);
    // Any tab other than Ball opens the gold tab.
    shop->Open(tab == ShopTab::Ball ? UIShopPopupPanel::TabType::Ball : UIShopPopupPanel::TabType::Gold);
}

void OpenSettingPopup() {
    auto* meta = MetaSceneInstances::Instance();
    // The opening happens inside this condition; one message covers a missing registry and a
    // missing panel.
    if (!meta || !ActivateAndOpen(meta->TheUISettingPanel.get())) engine::logInfo("menu: no settings in this scene");
}

void OpenVipOfferIfNotSeenToday() {
    if (UserData::IsInstanceNull()) return;
    const int64_t seen =
        UserData::Instance()->FindLogQuantity(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp).value_or(0);
    // No log entry counts as 0 and so as not seen. If today's ticks are 1000, a stamp of 999 goes
    // on to the offer and 1000 stops here. The stamp is only read in this function, not written.
    if (seen >= engine::Time::todayTicks()) return;
    auto* reg = SceneInstanceManager::Instance();
    if (reg) ActivateAndOpen(reg->TheUISubscriptionVIPPanel.get());
}

std::optional<PackedUnifiedInventoryItem> GoldEntry() {
    if (UserData::IsInstanceNull()) return std::nullopt;
    return UserData::Instance()->GoldEntry();
}

// Two lookups: the item id gives a sprite key, and the key gives the path. A miss at either step,
// or an item without a key, returns an empty string.
std::string ItemSpritePath(const std::string& itemId) {
    if (DataManager::IsInstanceNull()) return {};
    auto* dm = DataManager::Instance();
    const auto& dict = dm->RawItemDataCollection.DataDict;
    auto it = dict.find(itemId);
    if (it == dict.end() || !it->second || !it->second->SpritePath) return {};
    auto view = dm->RawDataItemCollection.ViewDict.find(*it->second->SpritePath);
    return view == dm->RawDataItemCollection.ViewDict.end() ? std::string() : view->second;
}

engine::Vec3 WorldPositionOf(const engine::GameObject* go) {
    if (!go) return {};
    auto* rect = engine::ui::rectOf(const_cast<engine::GameObject*>(go));
    auto* camera = engine::Camera::main();
    // Without a rect or a main camera the transform's own position is returned, z included; the
    // converted result below has z 0.
    if (!rect || !camera) return go->transform().position();
    const engine::Vec2 layout = engine::ui::canvasToLayout(rect->canvasBounds().center());
    const engine::Vec2 world = camera->layoutToWorld(layout);
    return {world.x, world.y, 0};
}

// The way back from WorldPositionOf: world to layout to canvas, with z dropped. Without a camera,
// (3, 4, 5) comes back as (3, 4), unconverted.
engine::Vec2 CanvasPointOfWorld(engine::Vec3 world) {
    auto* camera = engine::Camera::main();
    if (!camera) return {world.x, world.y};
    return engine::ui::layoutToCanvas(camera->worldToLayout({world.x, world.y}));
}

UIGameMainPanel* GameDisplay() {
    auto* play = StageSceneInstances::Instance();
    return play ? play->TheUIGameMainPanel.get() : nullptr;
}
