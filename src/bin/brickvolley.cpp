/*
 * Opens the game in a window, naming it before the boot.
 */
#include "engine/front/front.hpp"
#include "game/game_boot.hpp"

int main(int argc, char** argv) {
    NameTheGame("brickvolley");
    return engine::front::runWindow(argc, argv, [](engine::Engine& e) { BootGame(e); });
}
