#pragma once
// How the menu screens reach screens that other parts of the game build (shop, settings, offers, star
// reward) and the player's wallet. Screens are opened through the registry; nothing opens when the
// scene has none.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data/packed_records.hpp"
#include "engine/core/object.hpp"
#include "foundation/popup.hpp"

class UIGameMainPanel;

enum class ShopTab { Gold = 0, Ball = 1 };

// Activates the panel's object and opens it; false when the scene has no such panel.
bool ActivateAndOpen(UIPopup* panel);
void OpenShopPopup(ShopTab tab);
void OpenSettingPopup();
void OpenVipOfferIfNotSeenToday();

// The gold entry (first Currency entry) as it stands, for a fly-out; none without one.
std::optional<PackedUnifiedInventoryItem> GoldEntry();

// The sprite of an item of the item table, or empty when the item or its sprite is unknown.
std::string ItemSpritePath(const std::string& itemId);

// Where an object is in the world: a UI element's centre seen by the main camera, else its position.
engine::Vec3 WorldPositionOf(const engine::GameObject* go);
// A world point in canvas pixels of the root canvases (y up from the bottom edge).
engine::Vec2 CanvasPointOfWorld(engine::Vec3 world);
// The heads-up display of play, or none.
UIGameMainPanel* GameDisplay();
