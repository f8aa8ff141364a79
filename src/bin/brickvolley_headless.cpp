#include "engine/front/demo.hpp"
#include "engine/front/front.hpp"

int main(int argc, char** argv) {
    return engine::front::runHeadless(argc, argv, engine::front::bootDemo);
}
