include(GoogleTest)

# One test program per folder under tests/ (tests/engine -> engine_tests, tests/data -> data_tests, ...).
file(GLOB test_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
foreach(d IN LISTS test_dirs)
  if(IS_DIRECTORY ${d})
    get_filename_component(n ${d} NAME)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${d}/*.cpp)
    if(srcs)
      add_executable(${n}_tests ${srcs})
      target_link_libraries(${n}_tests PRIVATE bv_game GTest::gtest GTest::gtest_main GTest::gmock PkgConfig::HTTPLIB)
      target_include_directories(${n}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR})
      target_compile_definitions(${n}_tests PRIVATE BV_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
        BV_ASSET_DIR="${BV_ASSET_OUT}" BV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BV_BUILD_DIR="${CMAKE_BINARY_DIR}"
        BV_CMAKE="${CMAKE_COMMAND}")
      add_dependencies(${n}_tests bv_assets brickvolley-headless brickvolley-monkey)
      # The black boxes replay whole sessions; under the sanitizers the longest needs about 8 minutes.
      gtest_discover_tests(${n}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 1200)
      # The environment goes on the discovered tests afterwards: gtest_discover_tests splits a ';' in a
      # property's value, which keeps only the first variable.
      set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${n}_tests_environment.cmake)
      file(WRITE ${env_file} "if(${n}_tests_TESTS)\n  set_tests_properties(\${${n}_tests_TESTS} PROPERTIES "
        "ENVIRONMENT \"SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy\")\nendif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
    endif()
  endif()
endforeach()

if(BV_BENCH)
  file(GLOB_RECURSE bench_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  if(bench_srcs)
    add_executable(bv_bench ${bench_srcs})
    target_link_libraries(bv_bench PRIVATE bv_game benchmark::benchmark benchmark::benchmark_main)
    add_dependencies(bv_bench bv_assets)
  endif()
endif()
