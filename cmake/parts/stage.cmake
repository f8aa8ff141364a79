# One stage of the game scene played in the headless runner (until the boot starts play itself).
add_executable(brickvolley-stage ${CMAKE_SOURCE_DIR}/src/bin/stage_play.cpp)
target_link_libraries(brickvolley-stage PRIVATE bv_game)
add_dependencies(brickvolley-stage bv_assets)
# The stage tests drive the runner; the test programs are made after this file, hence the deferral.
cmake_language(DEFER CALL add_dependencies stage_tests brickvolley-stage)
