#include "data/localization_source.hpp"
#include "engine/front/front.hpp"
#include "engine/gallery/gallery.hpp"
#include "foundation/components.hpp"
#include "game/game_boot.hpp"
#include "game/game_services.hpp"

// The widget gallery in the headless runner (same arguments as brickvolley-headless), its captions
// localized like the game's.
int main(int argc, char** argv) {
    // The game's data folder, so a language seeded for the game holds here too.
    NameTheGame("brickvolley-gallery");
    return engine::front::runHeadlessShowing(argc, argv, [](engine::Engine& e) {
        registerFoundationComponents();
        InstallLocalizeTextSource();
        CreateGame();  // the captions' texts come from its tables
        engine::bootGallery(e);
    });
}
