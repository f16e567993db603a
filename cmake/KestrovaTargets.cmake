# kestrova_library(NAME DEPS... [EXCLUDE files...]): a static library of every
# .cpp in the calling folder but the excluded ones.
function(kestrova_library name)
  cmake_parse_arguments(L "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_UNPARSED_ARGUMENTS} PRIVATE kestrova_warnings)
  if(KESTROVA_FUZZ)
    # The fuzz targets link these very libraries: the tests and the fuzzers
    # share one build. The tests' own code is left without coverage.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(NOT name STREQUAL "kestrova_testkit")
    set_property(GLOBAL APPEND PROPERTY KESTROVA_LIBRARIES ${name})
  endif()
endfunction()

# GoogleTest's header is a good part of what each test source parses when
# each is compiled on its own (the release build takes about a tenth less
# with it precompiled). It is compiled once, with the test programs' own
# flags, and every test program reuses it. Every test source includes it anyway
# (directly or through the test kit), so it hides no include a test misses;
# the headers of the code under test are checked by their own sources.
function(kestrova_gtest_pch)
  if(TARGET kestrova_gtest_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/kestrova_gtest_pch.cpp)
  file(WRITE ${source} "")
  add_library(kestrova_gtest_pch OBJECT ${source})
  target_link_libraries(kestrova_gtest_pch PRIVATE kestrova_testkit GTest::gtest GTest::gmock kestrova_warnings)
  target_compile_options(kestrova_gtest_pch PRIVATE -O0)
  target_precompile_headers(kestrova_gtest_pch PRIVATE <gtest/gtest.h>)
endfunction()

# The tests' own sources (and the test kit's) take half of a release build
# when each is compiled on its own. KESTROVA_TEST_UNITY batches them as the
# sanitizer builds do, where time counts more than showing that each test
# source includes what it uses (CI); scripts/check-includes still shows it.
function(kestrova_test_unity name)
  if(KESTROVA_TEST_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# The tests' one patience (testkit/Patience.h): how long a test waits for
# what must happen before it fails. The test scripts are given it in the
# environment (KESTROVA_TEST_PATIENCE, seconds). CTest's time-outs stay well
# above it, so that CTest ends a hang and never a slow test: a script 2.5
# patiences, a test program's shard 15 (the app's heaviest shard takes some
# 15 minutes under the sanitizers with eight programs on two cores).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/testkit/Patience.h)
file(STRINGS ${PROJECT_SOURCE_DIR}/testkit/Patience.h patience_line REGEX "kPatience\\{[0-9]+\\}")
string(REGEX MATCH "[0-9]+" KESTROVA_TEST_PATIENCE "${patience_line}")
if(NOT KESTROVA_TEST_PATIENCE)
  message(FATAL_ERROR "testkit/Patience.h names no kPatience{SECONDS}")
endif()
math(EXPR KESTROVA_SHARD_TIMEOUT "${KESTROVA_TEST_PATIENCE} * 15")
math(EXPR KESTROVA_SCRIPT_TIMEOUT "${KESTROVA_TEST_PATIENCE} * 5 / 2")

# kestrova_test(NAME [LABELS l...] SOURCES s... LIBS l...): a GoogleTest program
# that CTest runs in shards, one shard per four test files (at most eight):
# each shard is one process running its share of the program's tests, so a
# run starts a few dozen processes rather than one per test. Label "threads"
# marks the programs whose tests also run under ThreadSanitizer. One test of a
# program runs with `PROGRAM --gtest_filter='Suite.Name'`.
function(kestrova_test name)
  cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kestrova_testkit GTest::gtest GTest::gmock GTest::gtest_main kestrova_warnings)
  # The tests' own code is left unoptimised in every build (it builds about a
  # fifth faster, and under the sanitizers it is instrumented all the same);
  # the libraries it drives keep the build's optimisation: in release, the
  # code that ships.
  target_compile_options(${name} PRIVATE -O0)
  kestrova_test_unity(${name})
  if(NOT KESTROVA_SANITIZE)
    kestrova_gtest_pch()
    target_precompile_headers(${name} REUSE_FROM kestrova_gtest_pch)
  endif()
  list(LENGTH T_SOURCES files)
  math(EXPR shards "(${files} + 3) / 4")
  if(shards GREATER 8)
    set(shards 8)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${name}.${index} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}.${index} PROPERTIES LABELS "${T_LABELS};all" TIMEOUT ${KESTROVA_SHARD_TIMEOUT}
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
  endforeach()
endfunction()

# kestrova_bench(NAME SOURCES... LIBS ...): a Google Benchmark program (built, not run by tests).
function(kestrova_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark kestrova_warnings)
  add_dependencies(programs ${name})
endfunction()

# kestrova_fuzzer(NAME SOURCES... LIBS ...): a libFuzzer target (KESTROVA_FUZZ only).
function(kestrova_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} kestrova_warnings)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
