# A developer look at aiming and the board's actions: a stage laid out, aimed and shot by an input script.
add_executable(brickvolley-board-play ${CMAKE_SOURCE_DIR}/src/bin/board_play_demo.cpp ${CMAKE_SOURCE_DIR}/src/bin/dev_board.cpp)
target_link_libraries(brickvolley-board-play PRIVATE bv_game)
add_dependencies(brickvolley-board-play bv_assets)
