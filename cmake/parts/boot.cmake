# The game's boot black-box test starts the loopback development server in-process.
function(bv_link_devserver_into_app_tests)
  if(TARGET app_tests AND TARGET bv_devserver)
    target_link_libraries(app_tests PRIVATE bv_devserver)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL bv_link_devserver_into_app_tests)
