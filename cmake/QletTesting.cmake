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
