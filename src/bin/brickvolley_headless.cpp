#include "app/game_boot.hpp"
#include "engine/front/front.hpp"

int main(int argc, char** argv) {
    return engine::front::runHeadless(argc, argv, BootGame);
}
