find_package(GTest REQUIRED)
include(GoogleTest)

# vrl_add_shared_pch(<name> HEADERS <headers...> LIBS <targets...> [OPTIONS <flags...>]): a target
# that only precompiles HEADERS once, for the test programs to take with
# target_precompile_headers(REUSE_FROM). The compiler takes a precompiled header only where every
# macro it was made with is defined alike, so the carrier gets no definitions of its own; what a
# test program defines besides must not be read by these headers.
function(vrl_add_shared_pch name)
  cmake_parse_arguments(A "" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  set(_anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}_anchor.cpp)
  if(NOT EXISTS ${_anchor})
    file(WRITE ${_anchor} "// Precompiled headers only.\n")
  endif()
  add_library(${name} OBJECT ${_anchor})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_options(${name} PRIVATE ${A_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${A_HEADERS})
endfunction()

# Code that only ever goes into a test program is compiled as a program's (position-independent
# executable, not library), as the programs' own files are: a precompiled header is taken only by
# files compiled alike.
function(vrl_compile_as_program target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
endfunction()

# The test framework and the standard headers most test files include.
vrl_add_shared_pch(vrl_gtest_pch LIBS GTest::gtest GTest::gmock
  HEADERS <gtest/gtest.h> <gmock/gmock.h> <algorithm> <atomic> <chrono> <cmath> <cstdint>
    <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <sstream>
    <string> <thread> <vector>)
vrl_compile_as_program(vrl_gtest_pch)

# Every threaded test program, so that the ThreadSanitizer build makes only what it runs.
add_custom_target(vrl_threaded_tests)

# Paths of the built programs, so that tests run the real things.
function(vrl_test_paths target)
  foreach(_t pontavo_sim qvtr_dal vrl_cli)
    if(TARGET ${_t})
      string(TOUPPER ${_t} _u)
      target_compile_definitions(${target} PRIVATE VRL_${_u}_PATH="$<TARGET_FILE:${_t}>")
      add_dependencies(${target} ${_t})
    endif()
  endforeach()
  target_compile_definitions(${target} PRIVATE VRL_STAGE_DIR="${VRL_STAGE_DIR}"
    VRL_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# One test folder: *_test.cpp become <area>_tests; *_threads_test.cpp become <area>_threads_tests,
# labelled <area>_threaded so that the ThreadSanitizer run (ctest -L threaded) picks them;
# *_support.cpp go into both. Any other .cpp of the folder must be named in OTHER (the folder's
# CMakeLists builds it), so a test file misnamed fails the configure step instead of never running.
function(vrl_add_test_area area)
  cmake_parse_arguments(A "" "" "LIBS;OTHER" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  file(GLOB _sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_file IN LISTS _sources)
    if(NOT _file MATCHES "_(test|support)\\.cpp$" AND NOT _file IN_LIST A_OTHER)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${_file} is neither a *_test.cpp nor a *_support.cpp "
        "file: rename it, or name it in OTHER of vrl_add_test_area(${area}) and build it there")
    endif()
  endforeach()
  set(_threaded ${_all})
  list(FILTER _threaded INCLUDE REGEX "_threads_test\\.cpp$")
  set(_plain ${_all})
  list(FILTER _plain EXCLUDE REGEX "_threads_test\\.cpp$")
  # The support files are compiled once for both programs.
  if(_support)
    add_library(${area}_test_shared OBJECT ${_support})
    target_link_libraries(${area}_test_shared PUBLIC ${A_LIBS} GTest::gtest GTest::gmock)
    vrl_test_paths(${area}_test_shared)
    vrl_compile_as_program(${area}_test_shared)
    target_precompile_headers(${area}_test_shared REUSE_FROM vrl_gtest_pch)
  endif()
  foreach(_kind plain threaded)
    if(NOT _${_kind})
      continue()
    endif()
    if(_kind STREQUAL "plain")
      set(_exe ${area}_tests)
      set(_labels ${area})
    else()
      set(_exe ${area}_threads_tests)
      set(_labels ${area}_threaded)  # ctest -L takes a regex: "threaded" and the area both match
    endif()
    add_executable(${_exe} ${_${_kind}})
    target_link_libraries(${_exe} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(_support)
      target_link_libraries(${_exe} PRIVATE ${area}_test_shared)
    endif()
    vrl_test_paths(${_exe})
    target_precompile_headers(${_exe} REUSE_FROM vrl_gtest_pch)
    if(_kind STREQUAL "threaded")
      add_dependencies(vrl_threaded_tests ${_exe})
    endif()
    gtest_discover_tests(${_exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${_labels}" TIMEOUT 300)
  endforeach()
endfunction()
