# The shot comparison of the window check (scripts/ci.d/window.sh): a frame drawn in a window against the
# same frame drawn headless.
add_library(bv_shotdiff STATIC ${CMAKE_SOURCE_DIR}/tools/shotdiff/shot_diff.cpp)
add_executable(bv_shotdiff_tool ${CMAKE_SOURCE_DIR}/tools/shotdiff/main.cpp)
target_link_libraries(bv_shotdiff_tool PRIVATE bv_shotdiff PkgConfig::SDL2)
set_target_properties(bv_shotdiff_tool PROPERTIES OUTPUT_NAME shotdiff)
function(bv_link_shotdiff_into_tests)
  if(TARGET game_tests)
    target_link_libraries(game_tests PRIVATE bv_shotdiff)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL bv_link_shotdiff_into_tests)
