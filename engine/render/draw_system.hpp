#pragma once

namespace engine {

// Registers the drawing components by type name, for content described as data.
void registerRenderComponents();

namespace render {

// Adds the engine's Draw hook that draws every camera and canvas, and forgets textures of an
// earlier renderer. Called by the boot after the renderer is set (and again after Engine::reset).
void install();
// One frame's drawing, as the hook does it.
void drawFrame();
// Draw items of the last frame (a test and benchmark seam).
int lastItemCount();

}  // namespace render
}  // namespace engine
