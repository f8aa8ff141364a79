/*
 * Connects the widgets to the engine through two independent entry points: one maps type names to
 * component classes, the other forwards to the event system's installer. Neither calls the other,
 * so UI built from data that must also react to the pointer needs both.
 */
#include "engine/core/fields.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/list_view.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui.hpp"

namespace engine {

void registerUiComponents() {
    using namespace ui;
    // The names are written out separately from the classes, so changing a string here breaks
    // content that still uses the old one.
    ComponentTypes::add<RectTransform>("RectTransform");
    ComponentTypes::add<Canvas>("Canvas");
    ComponentTypes::add<CanvasGroup>("CanvasGroup");
    ComponentTypes::add<RectMask>("RectMask");
    ComponentTypes::add<GraphicRaycaster>("GraphicRaycaster");
    ComponentTypes::add<Image>("Image");
    ComponentTypes::add<RawImage>("RawImage");
    ComponentTypes::add<Text>("Text");
    ComponentTypes::add<Button>("Button");
    ComponentTypes::add<Toggle>("Toggle");
    ComponentTypes::add<ToggleGroup>("ToggleGroup");
    ComponentTypes::add<Slider>("Slider");
    ComponentTypes::add<GridLayout>("GridLayout");
    ComponentTypes::add<ScrollView>("ScrollView");
    ComponentTypes::add<ListView>("ListView");
}

namespace ui {
void install() {
    EventSystem::install();
}
}  // namespace ui

}  // namespace engine
