#include "data/localization_source.hpp"
#include "engine/front/front.hpp"
#include "engine/gallery/gallery.hpp"
#include "foundation/components.hpp"

// The widget gallery in the headless runner (same arguments as brickvolley-headless), its captions
// localized like the game's.
int main(int argc, char** argv) {
    return engine::front::runHeadless(argc, argv, [](engine::Engine& e) {
        registerFoundationComponents();
        InstallLocalizeTextSource();
        engine::bootGallery(e);
    });
}
