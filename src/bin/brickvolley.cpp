#include "app/game_boot.hpp"
#include "engine/front/front.hpp"
#include "meta/meta_connections.hpp"
#include "services/app_connections.hpp"

int main(int argc, char** argv) {
    return engine::front::runWindow(argc, argv, [](engine::Engine& e) {
        BootGame(e, [] {
            ConnectApplicationFrame();
            ConnectMetaScreens();
        });
    });
}
