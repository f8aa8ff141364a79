# Sound effects and music: tools/synth renders each recipe under assets/sounds/ to a WAV of the same
# name under the baked asset folder (assets/sounds/BrickHit.json -> sounds/BrickHit.wav).
add_executable(synth ${CMAKE_SOURCE_DIR}/tools/synth/main.cpp)
target_link_libraries(synth PRIVATE bv_engine)

file(GLOB_RECURSE bv_sound_recipes CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sounds/*.json)
set(bv_sound_outputs)
foreach(recipe IN LISTS bv_sound_recipes)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/assets/sounds ${recipe})
  string(REGEX REPLACE "\\.json$" ".wav" rel_wav ${rel})
  set(out ${BV_ASSET_OUT}/sounds/${rel_wav})
  get_filename_component(out_dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND synth ${recipe} ${out}
    DEPENDS synth ${recipe}
    COMMENT "Rendering sound ${rel_wav}"
    VERBATIM)
  list(APPEND bv_sound_outputs ${out})
endforeach()

bv_asset_outputs(${bv_sound_outputs})
add_custom_target(bv_sounds DEPENDS ${bv_sound_outputs})
if(NOT TARGET bv_assets)
  add_custom_target(bv_assets ALL)
endif()
add_dependencies(bv_assets bv_sounds)
