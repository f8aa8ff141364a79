/*
 * Registers component types and installs the render and UI systems before loading the gallery
 * scene, which becomes active only if loading succeeds.
 */
#include "engine/gallery/gallery.hpp"

#include "engine/content/library.hpp"
#include "engine/core/scene.hpp"
#include "engine/gallery/gallery_components.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/ui/ui.hpp"

namespace engine {

void bootGallery(Engine& e) {
    registerEngineComponents();
    registerGalleryComponents();
    render::install();
    ui::install();
    if (Scene* s = content::Library::shared().loadScene("gallery")) e.scenes().setActiveScene(s);
}

}  // namespace engine
