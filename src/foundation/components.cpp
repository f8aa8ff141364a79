/*
 * Adds PlayAudioSimple itself, then calls the UI and localize-text registration functions, so one
 * call covers all three.
 */
#include "foundation/components.hpp"

#include "engine/core/fields.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/sound_manager.hpp"
#include "foundation/ui_components.hpp"

void registerFoundationComponents() {
    engine::ComponentTypes::add<PlayAudioSimple>("PlayAudioSimple");
    RegisterFoundationUiComponents();
    RegisterLocalizeTextComponents();
}
