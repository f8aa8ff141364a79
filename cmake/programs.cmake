add_executable(brickvolley ${CMAKE_SOURCE_DIR}/src/bin/brickvolley.cpp)
target_link_libraries(brickvolley PRIVATE bv_game)
add_executable(brickvolley-headless ${CMAKE_SOURCE_DIR}/src/bin/brickvolley_headless.cpp)
target_link_libraries(brickvolley-headless PRIVATE bv_game)
# Random play through the headless runner, for the monkey test and long runs (README).
add_executable(brickvolley-monkey ${CMAKE_SOURCE_DIR}/src/bin/monkey.cpp)
target_link_libraries(brickvolley-monkey PRIVATE bv_game)
add_dependencies(brickvolley-monkey bv_assets)

# Baked assets must exist before the game runs; feature parts append to this target.
if(NOT TARGET bv_assets)
  add_custom_target(bv_assets ALL)
endif()
# Every part named its outputs by now: files no step makes any more leave the asset folder.
bv_mirror_asset_folders()
add_dependencies(brickvolley bv_assets)
add_dependencies(brickvolley-headless bv_assets)

# A developer look at the prototype scene of the earlier actor layer (not part of the game).
add_executable(brickvolley-first-play ${CMAKE_SOURCE_DIR}/src/bin/first_play_demo.cpp)
target_link_libraries(brickvolley-first-play PRIVATE bv_game)
add_dependencies(brickvolley-first-play bv_assets)

# `cmake --install build --prefix DIR` gives DIR/bin with the game and DIR/share/brickvolley/assets
# with its baked assets; the programs find them from their own place.
install(TARGETS brickvolley brickvolley-headless RUNTIME DESTINATION bin)
install(DIRECTORY ${BV_ASSET_OUT}/ DESTINATION ${BV_INSTALL_ASSET_DIR})
