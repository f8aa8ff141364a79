/*
 * Registers the foundation's panel, popup, click sound and effect components with the engine, each
 * under a text name.
 */
#include "foundation/ui_components.hpp"

#include "engine/core/fields.hpp"
#include "foundation/auto_effects.hpp"
#include "foundation/popup.hpp"
#include "foundation/ui_panel.hpp"

void RegisterFoundationUiComponents() {
    using engine::ComponentTypes;
    // The text is the registered name and is independent of the C++ class name, so renaming a
    // class does not change it, while editing the text does.
    ComponentTypes::add<UIPanel>("UIPanel");
    ComponentTypes::add<UICellViewPanel>("UICellViewPanel");
    ComponentTypes::add<UIPopup>("UIPopup");
    ComponentTypes::add<UIPopupPanel>("UIPopupPanel");
    ComponentTypes::add<UITemplatePopup>("UITemplatePopup");
    ComponentTypes::add<UIClickSoundController>("UIClickSoundController");
    ComponentTypes::add<UIGroupAlpha>("UIGroupAlpha");
    ComponentTypes::add<AutoAnimatorDestroyer>("AutoAnimatorDestroyer");
    ComponentTypes::add<AutoParticleDestroyer>("AutoParticleDestroyer");
    ComponentTypes::add<ScoreTextInst>("ScoreTextInst");
    ComponentTypes::add<PositionEnableSetter>("PositionEnableSetter");
    ComponentTypes::add<UIButtonParticleLead>("UIButtonParticleLead");
}
