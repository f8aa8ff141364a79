# Content pipeline: the stage generator and the bake tool, both built from the game's own data code,
# turn the designer data under assets/ into the byte assets of the build's asset folder.
add_executable(bv_stagegen ${CMAKE_SOURCE_DIR}/tools/stagegen/stagegen.cpp)
target_link_libraries(bv_stagegen PRIVATE nlohmann_json::nlohmann_json)
set_target_properties(bv_stagegen PROPERTIES OUTPUT_NAME stagegen)

file(GLOB bv_bake_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/bake/*.cpp)
add_executable(bv_bake ${bv_bake_srcs})
target_link_libraries(bv_bake PRIVATE bv_data)
set_target_properties(bv_bake PROPERTIES OUTPUT_NAME bake)

set(BV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(GLOB_RECURSE bv_designer_data CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/tables/*.json
  ${CMAKE_SOURCE_DIR}/assets/maps/*.json
  ${CMAKE_SOURCE_DIR}/assets/text/*.json)

add_custom_command(
  OUTPUT ${BV_GENERATED_DIR}/stagegen.stamp
  COMMAND bv_stagegen --assets ${CMAKE_SOURCE_DIR}/assets --out ${BV_GENERATED_DIR}
          --stamp ${BV_GENERATED_DIR}/stagegen.stamp
  DEPENDS bv_stagegen
          ${CMAKE_SOURCE_DIR}/assets/tables/stages_A.json
          ${CMAKE_SOURCE_DIR}/assets/tables/stages_B.json
          ${CMAKE_SOURCE_DIR}/assets/tables/infinity.json
  COMMENT "Generating stage maps"
  VERBATIM)

add_custom_command(
  OUTPUT ${BV_ASSET_OUT}/tables/bake.stamp
  COMMAND bv_bake --assets ${CMAKE_SOURCE_DIR}/assets --generated ${BV_GENERATED_DIR}
          --out ${BV_ASSET_OUT} --stamp ${BV_ASSET_OUT}/tables/bake.stamp
  DEPENDS bv_bake ${bv_designer_data} ${BV_GENERATED_DIR}/stagegen.stamp
  COMMENT "Baking designer tables, texts and maps"
  VERBATIM)

add_custom_target(bv_data_assets DEPENDS ${BV_ASSET_OUT}/tables/bake.stamp)
if(NOT TARGET bv_assets)
  add_custom_target(bv_assets ALL)
endif()
add_dependencies(bv_assets bv_data_assets)
