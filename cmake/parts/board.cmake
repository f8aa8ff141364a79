# A developer look at the board: a stage laid out and one volley fired, in the headless runner.
add_executable(brickvolley-board ${CMAKE_SOURCE_DIR}/src/bin/board_demo.cpp ${CMAKE_SOURCE_DIR}/src/bin/dev_board.cpp)
target_link_libraries(brickvolley-board PRIVATE bv_game)
add_dependencies(brickvolley-board bv_assets)
