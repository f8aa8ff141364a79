/*
 * Adds the camera, sprite, text, line and particle components to ComponentTypes, each under its
 * class name as a string. The Renderer base has a pure virtual draw and is not registered.
 */
#include "engine/core/fields.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"

namespace engine {

void registerRenderComponents() {
    ComponentTypes::add<Camera>("Camera");
    ComponentTypes::add<SpriteRenderer>("SpriteRenderer");
    ComponentTypes::add<TextRenderer>("TextRenderer");
    ComponentTypes::add<LineRenderer>("LineRenderer");
    ComponentTypes::add<ParticleSystem>("ParticleSystem");
}

}  // namespace engine
