# The popup gallery: template popups opening and closing over a menu-like screen in the headless runner.
add_executable(brickvolley-popup-gallery ${CMAKE_SOURCE_DIR}/src/bin/popup_gallery.cpp)
target_link_libraries(brickvolley-popup-gallery PRIVATE bv_game)
add_dependencies(brickvolley-popup-gallery bv_assets)
