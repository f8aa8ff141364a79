add_executable(brickvolley ${CMAKE_SOURCE_DIR}/src/bin/brickvolley.cpp)
target_link_libraries(brickvolley PRIVATE bv_game)
add_executable(brickvolley-headless ${CMAKE_SOURCE_DIR}/src/bin/brickvolley_headless.cpp)
target_link_libraries(brickvolley-headless PRIVATE bv_game)

# Baked assets must exist before the game runs; feature parts append to this target.
if(NOT TARGET bv_assets)
  add_custom_target(bv_assets ALL)
endif()
add_dependencies(brickvolley bv_assets)
add_dependencies(brickvolley-headless bv_assets)
