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
      gtest_discover_tests(${n}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 1200
        ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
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
