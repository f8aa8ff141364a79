# Board templates: assets/ui/board/** and the brick templates assets/ui/brick/** are copied to the baked
# asset folder, where the content library finds them by name ("brick/plain", "board/ball").
file(GLOB_RECURSE bv_board_templates CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/ui/board/*.json
     ${CMAKE_SOURCE_DIR}/assets/ui/brick/*.json)
set(bv_board_template_outputs)
foreach(t IN LISTS bv_board_templates)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/assets/ui ${t})
  set(out ${BV_ASSET_OUT}/ui/${rel})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${t} ${out}
    DEPENDS ${t}
    VERBATIM)
  list(APPEND bv_board_template_outputs ${out})
endforeach()
add_custom_target(bv_board_templates DEPENDS ${bv_board_template_outputs})
if(NOT TARGET bv_assets)
  add_custom_target(bv_assets ALL)
endif()
add_dependencies(bv_assets bv_board_templates)

# A developer look at the board: a stage laid out and one volley fired, in the headless runner.
add_executable(brickvolley-board ${CMAKE_SOURCE_DIR}/src/bin/board_demo.cpp)
target_link_libraries(brickvolley-board PRIVATE bv_game)
add_dependencies(brickvolley-board bv_assets)
