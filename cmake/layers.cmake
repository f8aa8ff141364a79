# One static library per layer, built from every .cpp under its folder (docs/ARCHITECTURE.md):
#
#   engine <- foundation <- data <- services <- app, board <- stage <- meta <- game
#
# A layer sees its own folder and the layers below it, nothing else: its include root (under
# build/layers/) holds a link to its own folder only, and linking a lower layer brings that layer's
# root. An include that climbs does not compile; scripts/ci.d/layers.sh names it.
function(bv_layer name dir)
  get_filename_component(folder ${dir} NAME)
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${folder} SYMBOLIC)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

bv_layer(bv_engine engine
  PkgConfig::SDL2 PkgConfig::LZ4 PkgConfig::XXHASH
  nlohmann_json::nlohmann_json OpenSSL::Crypto CURL::libcurl Threads::Threads)
# The programs find the assets beside themselves (engine/core/asset_root.cpp), never by a path of
# this machine: the build tree and an installed tree both run from any working directory.
set(BV_INSTALL_ASSET_DIR share/brickvolley/assets)
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/core/asset_root.cpp PROPERTIES
  COMPILE_DEFINITIONS BV_INSTALL_ASSET_DIR="${BV_INSTALL_ASSET_DIR}")

bv_layer(bv_foundation src/foundation bv_engine)
bv_layer(bv_data src/data bv_foundation)
bv_layer(bv_services src/services bv_data)
bv_layer(bv_app src/app bv_services)
bv_layer(bv_board src/board bv_services)
bv_layer(bv_stage src/stage bv_app bv_board)
bv_layer(bv_meta src/meta bv_stage)
# The front door: creates and connects everything below; the programs, tests and benchmarks link it.
bv_layer(bv_game src/game bv_meta)

# The same rule at link level: each layer's whole library links against the layers below it alone, so a
# hand-written declaration of a higher layer's function (which the include roots cannot see) fails here
# as an undefined reference. Not part of the default build; scripts/ci.d/layers.sh builds bv_layer_links.
add_custom_target(bv_layer_links)
# The linker writes into the folder but does not make it.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/layer_links)
foreach(layer IN ITEMS bv_engine bv_foundation bv_data bv_services bv_app bv_board bv_stage bv_meta bv_game)
  get_target_property(kind ${layer} TYPE)
  if(kind STREQUAL "STATIC_LIBRARY")
    add_executable(${layer}_links EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/layer_links/main.cpp)
    target_link_libraries(${layer}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
    # Only the link matters: keep the programs small.
    target_link_options(${layer}_links PRIVATE -s)
    set_target_properties(${layer}_links PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer_links)
    add_dependencies(bv_layer_links ${layer}_links)
  endif()
endforeach()
