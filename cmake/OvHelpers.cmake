# Small helpers shared by the folders of the project.

# ov_add_subdirectories(): add every direct subfolder that has a CMakeLists.txt,
# in alphabetical order, so new folders join the build without edits here.
function(ov_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# ov_test(NAME name SOURCES files... LIBS libs...): one GoogleTest program whose
# cases are registered with CTest one by one. Test programs go to build/tests.
function(ov_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/test_env.cpp)
  target_compile_definitions(${T_NAME} PRIVATE OV_TEST_BIN_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                        Threads::Threads)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # GoogleTest and GoogleMock are most of what a test file costs to compile;
  # parsing them once per program instead of once per file keeps the suite's
  # build short on small machines.
  target_precompile_headers(${T_NAME} PRIVATE <gmock/gmock.h> <gtest/gtest.h> <filesystem>
                            <functional> <map> <memory> <string> <string_view> <vector>)
  # With the headers precompiled, GCC 12 no longer treats the standard
  # library's inlined string copies as system code and reports its known false
  # array-bounds and string-overflow warnings in them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${T_NAME} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                           -Wno-stringop-overread -Wno-restrict)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()

# ov_bench(NAME name SOURCES files... LIBS libs...): a Google Benchmark program in build/bench.
function(ov_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT OV_BENCHMARKS)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main
                        Threads::Threads)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# ov_fuzzer(NAME name SOURCES files... LIBS libs...): a libFuzzer target, built only with OV_FUZZ.
# Every one is listed, with the folder that declares it, in fuzz/targets.txt of
# the build folder (ov_write_fuzzer_list), so that the fuzz smoke runs them all
# wherever they are declared.
function(ov_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT OV_FUZZ)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY OV_FUZZERS "${F_NAME} ${CMAKE_CURRENT_SOURCE_DIR}")
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# ov_write_fuzzer_list(): writes fuzz/targets.txt, one "name folder" line per
# ov_fuzzer target; called once every folder has joined the build.
function(ov_write_fuzzer_list)
  if(NOT OV_FUZZ)
    return()
  endif()
  get_property(fuzzers GLOBAL PROPERTY OV_FUZZERS)
  list(JOIN fuzzers "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${text}\n")
endfunction()
