# The baked asset folder mirrors the designer data: a build step that copies or renders files into it
# names its outputs with bv_asset_outputs(), and every build deletes the files in those outputs'
# folders that no step makes any more (their source was removed), so a reused build directory ships
# exactly what a clean one does. Folders no step names here (the bake tool's tables and maps) are left
# to the step that writes them.
define_property(GLOBAL PROPERTY BV_ASSET_OUTPUTS BRIEF_DOCS "Files the build writes under the asset folder"
  FULL_DOCS "Appended by bv_asset_outputs; read by bv_mirror_asset_folders.")

function(bv_asset_outputs)
  set_property(GLOBAL APPEND PROPERTY BV_ASSET_OUTPUTS ${ARGN})
endfunction()

# Call once, after every part named its outputs: writes the list of files to keep and adds the
# pruning step to bv_assets.
function(bv_mirror_asset_folders)
  get_property(outputs GLOBAL PROPERTY BV_ASSET_OUTPUTS)
  set(folders)
  set(keep "")
  foreach(out IN LISTS outputs)
    file(RELATIVE_PATH rel ${BV_ASSET_OUT} ${out})
    string(REGEX REPLACE "/.*" "" top ${rel})
    list(APPEND folders ${top})
    string(APPEND keep "set(\"bv_keep:${rel}\" 1)\n")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  string(APPEND keep "set(bv_mirrored_folders \"${folders}\")\n")
  set(manifest ${CMAKE_BINARY_DIR}/asset_mirror_keep.cmake)
  file(CONFIGURE OUTPUT ${manifest} CONTENT "${keep}" @ONLY)
  add_custom_target(bv_asset_mirror
    COMMAND ${CMAKE_COMMAND} -DBV_ASSET_OUT=${BV_ASSET_OUT} -DBV_KEEP=${manifest}
            -P ${CMAKE_SOURCE_DIR}/cmake/prune_assets.cmake
    VERBATIM)
  add_dependencies(bv_assets bv_asset_mirror)
endfunction()
