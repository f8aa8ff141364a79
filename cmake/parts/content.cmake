# Templates, scenes (assets/ui/), animator controllers and clips (assets/anim/) and the font assets and
# text styles (assets/fonts/): checked by
# bv-content-check and copied as they are into the baked asset folder.
add_executable(bv-content-check ${CMAKE_SOURCE_DIR}/tools/content_demo/check.cpp)
target_link_libraries(bv-content-check PRIVATE bv_engine)

file(GLOB_RECURSE bv_content_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/ui/*.json ${CMAKE_SOURCE_DIR}/assets/anim/*.json
  ${CMAKE_SOURCE_DIR}/assets/fonts/*.json)
set(bv_content_outputs)
foreach(f IN LISTS bv_content_files)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/assets ${f})
  set(out ${BV_ASSET_OUT}/${rel})
  # A controller is checked with its clips, so it depends on all of them.
  add_custom_command(OUTPUT ${out}
    COMMAND bv-content-check ${CMAKE_SOURCE_DIR}/assets ${rel} ${out}
    DEPENDS bv-content-check ${f} ${bv_content_files}
    COMMENT "Checking ${rel}"
    VERBATIM)
  list(APPEND bv_content_outputs ${out})
endforeach()

bv_asset_outputs(${bv_content_outputs})
add_custom_target(bv_content DEPENDS ${bv_content_outputs})
if(NOT TARGET bv_assets)
  add_custom_target(bv_assets ALL)
endif()
add_dependencies(bv_assets bv_content)

# The gallery's animator-driven popup on its own, opening and closing in a loop.
add_executable(bv-popup-demo ${CMAKE_SOURCE_DIR}/tools/content_demo/main.cpp)
target_link_libraries(bv-popup-demo PRIVATE bv_engine)
add_dependencies(bv-popup-demo bv_assets)
