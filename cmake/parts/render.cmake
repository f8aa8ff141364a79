# Sprites: the SVG art under assets/sprites/ is copied to the baked asset folder (rasterised at run time
# at the size it is drawn).
file(GLOB_RECURSE bv_sprite_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sprites/*.svg)
set(bv_sprite_outputs)
foreach(svg IN LISTS bv_sprite_sources)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/assets/sprites ${svg})
  set(out ${BV_ASSET_OUT}/sprites/${rel})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${svg} ${out}
    DEPENDS ${svg}
    VERBATIM)
  list(APPEND bv_sprite_outputs ${out})
endforeach()
bv_asset_outputs(${bv_sprite_outputs})
add_custom_target(bv_sprites DEPENDS ${bv_sprite_outputs})
if(NOT TARGET bv_assets)
  add_custom_target(bv_assets ALL)
endif()
add_dependencies(bv_assets bv_sprites)

# Fonts: the installed Noto faces stand in for the designer's font assets. Found here, with the usual
# Debian paths as the fallback.
function(bv_find_font var pattern fallback)
  set(found "")
  find_program(BV_FC_MATCH fc-match)
  if(BV_FC_MATCH)
    execute_process(COMMAND ${BV_FC_MATCH} -f "%{file}" "${pattern}" OUTPUT_VARIABLE found
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    get_filename_component(found_name "${found}" NAME)
    get_filename_component(want_name "${fallback}" NAME)
    if(NOT found_name STREQUAL want_name AND EXISTS "${fallback}")
      set(found "${fallback}")
    endif()
  endif()
  if(NOT found OR NOT EXISTS "${found}")
    set(found "${fallback}")
  endif()
  if(NOT EXISTS "${found}")
    message(WARNING "font for ${pattern} not found (${fallback}); install fonts-noto-core and fonts-noto-cjk")
  endif()
  target_compile_definitions(bv_engine PUBLIC ${var}="${found}")
endfunction()
bv_find_font(BV_FONT_SANS_REGULAR "Noto Sans:style=Regular" /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf)
bv_find_font(BV_FONT_SANS_BOLD "Noto Sans:style=Bold" /usr/share/fonts/truetype/noto/NotoSans-Bold.ttf)
bv_find_font(BV_FONT_THAI_REGULAR "Noto Sans Thai:style=Regular" /usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf)
bv_find_font(BV_FONT_THAI_BOLD "Noto Sans Thai:style=Bold" /usr/share/fonts/truetype/noto/NotoSansThai-Bold.ttf)
bv_find_font(BV_FONT_CJK_REGULAR "Noto Sans CJK JP:style=Regular" /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc)
bv_find_font(BV_FONT_CJK_BOLD "Noto Sans CJK JP:style=Bold" /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc)

# The widget gallery, drawn by the same headless front as the game.
add_executable(brickvolley-gallery ${CMAKE_SOURCE_DIR}/src/bin/gallery.cpp)
target_link_libraries(brickvolley-gallery PRIVATE bv_game)
add_dependencies(brickvolley-gallery bv_assets)
