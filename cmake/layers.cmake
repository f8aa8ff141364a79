# One static library per layer, built from every .cpp under its folder.
# A lower layer never includes a higher one; see ARCHITECTURE.md.
function(bv_layer name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/${dir}/..)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

bv_layer(bv_engine engine
  PkgConfig::SDL2 PkgConfig::LZ4 PkgConfig::XXHASH
  nlohmann_json::nlohmann_json msgpackc-cxx OpenSSL::Crypto CURL::libcurl Threads::Threads)
target_include_directories(bv_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(bv_engine PUBLIC BV_ASSET_DIR="${BV_ASSET_OUT}" BV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

bv_layer(bv_foundation src/foundation bv_engine)
bv_layer(bv_data src/data bv_foundation)
bv_layer(bv_app src/app bv_data)
bv_layer(bv_board src/board bv_app)
bv_layer(bv_stage src/stage bv_board)
bv_layer(bv_services src/services bv_stage)
bv_layer(bv_meta src/meta bv_services)

foreach(lib bv_foundation bv_data bv_app bv_board bv_stage bv_services bv_meta)
  get_target_property(t ${lib} TYPE)
  if(t STREQUAL "STATIC_LIBRARY")
    target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  else()
    target_include_directories(${lib} INTERFACE ${CMAKE_SOURCE_DIR}/src)
  endif()
endforeach()

# Everything the game is made of, top layer last.
add_library(bv_game INTERFACE)
target_link_libraries(bv_game INTERFACE bv_meta bv_services bv_stage bv_board bv_app bv_data bv_foundation bv_engine)
