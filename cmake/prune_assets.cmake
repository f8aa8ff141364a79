# cmake -DBV_ASSET_OUT=DIR -DBV_KEEP=FILE -P prune_assets.cmake
# Deletes every file in the mirrored folders of DIR that FILE (written by bv_mirror_asset_folders) does
# not keep.
include(${BV_KEEP})
foreach(folder IN LISTS bv_mirrored_folders)
  file(GLOB_RECURSE present LIST_DIRECTORIES false ${BV_ASSET_OUT}/${folder}/*)
  foreach(f IN LISTS present)
    file(RELATIVE_PATH rel ${BV_ASSET_OUT} ${f})
    if(NOT DEFINED "bv_keep:${rel}")
      message(STATUS "Removing ${rel}: no build step makes it any more")
      file(REMOVE ${f})
    endif()
  endforeach()
endforeach()
