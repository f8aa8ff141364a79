# One stage of the game scene played in the headless runner (until the boot starts play itself).
add_executable(brickvolley-stage ${CMAKE_SOURCE_DIR}/src/bin/stage_play.cpp)
target_link_libraries(brickvolley-stage PRIVATE bv_game)
add_dependencies(brickvolley-stage bv_assets)
# The stage tests drive the runner; the test programs are made after this file, hence the deferral.
function(bv_stage_tests_need_the_runner)
  if(TARGET stage_tests)
    add_dependencies(stage_tests brickvolley-stage)
  endif()
endfunction()
cmake_language(DEFER CALL bv_stage_tests_need_the_runner)
