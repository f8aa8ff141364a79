#include "engine/gallery/gallery.hpp"
#include "engine/front/front.hpp"

// The widget gallery in the headless runner (same arguments as brickvolley-headless).
int main(int argc, char** argv) {
    return engine::front::runHeadless(argc, argv, engine::bootGallery);
}
