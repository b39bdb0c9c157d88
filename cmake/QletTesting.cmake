# GoogleTest for every target: Debian's system package natively, the sources that
# Debian's googletest package installs for the cross targets.
include(CTest)

if(BUILD_TESTING)
  if(CMAKE_CROSSCOMPILING)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
endif()

# Tests run where their binaries can run: natively, or under the cross emulator (wine64).
# The win32 preset has no emulator, so its tests are built but not registered.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(QLET_TESTS_RUNNABLE OFF)
else()
  set(QLET_TESTS_RUNNABLE ON)
endif()

# qlet_add_gtest(NAME SOURCES src... [LIBS lib...])
# One test executable. Natively every case is its own CTest test; under Wine the whole
# executable is one CTest test, since each Wine start costs far more than a case.
function(qlet_add_gtest name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT QLET_TESTS_RUNNABLE)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()

option(QLET_FUZZ "Build the libFuzzer targets (clang only)" OFF)

# qlet_add_fuzz_target(NAME SOURCES src... [LIBS lib...] [DEFINITIONS def...] CORPUS folder)
# One fuzz target: a file with LLVMFuzzerTestOneInput plus the code it reaches. With QLET_FUZZ
# (clang, scripts/fuzz.sh) it becomes the libFuzzer program NAME_fuzzer. Otherwise, natively,
# the same sources with the plain replay driver become NAME_replay, and the CTest test of that
# name replays every file of CORPUS (relative to the current source folder), the corpus that
# scripts/fuzz.sh starts from.
function(qlet_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  if(QLET_FUZZ)
    add_executable(${name}_fuzzer ${ARG_SOURCES})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
    set(program ${name}_fuzzer)
  elseif(BUILD_TESTING AND NOT CMAKE_CROSSCOMPILING)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz_replay/replay_main.cpp)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
    set(program ${name}_replay)
  else()
    return()
  endif()
  target_link_libraries(${program} PRIVATE ${ARG_LIBS})
  target_compile_definitions(${program} PRIVATE ${ARG_DEFINITIONS})
endfunction()
