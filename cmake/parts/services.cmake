# The loopback development server for the online services: a library the service tests start
# in-process, and a thin program for trying the game by hand (bin/devserver).
add_library(bv_devserver STATIC ${CMAKE_SOURCE_DIR}/tools/devserver/dev_server.cpp)
target_include_directories(bv_devserver PUBLIC ${CMAKE_SOURCE_DIR}/tools/devserver)
target_link_libraries(bv_devserver PUBLIC bv_engine PkgConfig::HTTPLIB)

add_executable(devserver ${CMAKE_SOURCE_DIR}/tools/devserver/main.cpp)
target_link_libraries(devserver PRIVATE bv_devserver bv_data)
target_compile_definitions(devserver PRIVATE BV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
set_target_properties(devserver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The test programs are made after the parts; link the server into the service tests then.
function(bv_link_devserver_into_tests)
  if(TARGET services_tests)
    target_link_libraries(services_tests PRIVATE bv_devserver)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL bv_link_devserver_into_tests)
