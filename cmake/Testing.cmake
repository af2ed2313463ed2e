find_package(GTest REQUIRED)
include(GoogleTest)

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
    add_executable(${_exe} ${_${_kind}} ${_support})
    target_link_libraries(${_exe} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    vrl_test_paths(${_exe})
    gtest_discover_tests(${_exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${_labels}" TIMEOUT 300)
  endforeach()
endfunction()
