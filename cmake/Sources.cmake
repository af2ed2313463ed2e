# Every library of the tree is one folder with its files listed. Includes are written from the
# top of the source tree ("dal/core/log/log.h"), so each library's headers form a file set based
# there; that file set is what gives a dependant its include path.
#
# vrl_add_library(<name> [SHARED_HEADERS_PRIVATE]
#                 HEADERS <files...> SOURCES <files...> PUBLIC <targets...> PRIVATE <targets...>
#                 EXCEPT <files of the folder that belong to another target>)
#   A static library of the current folder. HEADERS are public (a dependant may include them)
#   unless SHARED_HEADERS_PRIVATE is given; PUBLIC lists what those headers include, PRIVATE what
#   only the sources need. Every .h and .cpp of the folder must be listed, so a file added without
#   its line fails the configure step instead of silently staying out of the build.
function(vrl_add_library name)
  cmake_parse_arguments(A "SHARED_HEADERS_PRIVATE" "" "HEADERS;SOURCES;PUBLIC;PRIVATE;EXCEPT" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  set(_scope PUBLIC)
  if(A_SHARED_HEADERS_PRIVATE)
    set(_scope PRIVATE)
  endif()
  # A folder of sources only still needs the include root for its own files.
  if(A_HEADERS)
    target_sources(${name} ${_scope} FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${A_HEADERS})
  endif()
  target_include_directories(${name} ${_scope} $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
  vrl_check_listed(${name} ${A_HEADERS} ${A_SOURCES} ${A_EXCEPT})
endfunction()

# Fails when a .h or .cpp file of the current folder is not among the files given.
function(vrl_check_listed name)
  file(GLOB _present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_listed)
  foreach(_file IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH _file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    cmake_path(RELATIVE_PATH _file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _listed ${_file})
  endforeach()
  foreach(_file IN LISTS _present)
    if(NOT _file IN_LIST _listed)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${_file} is in no list of ${name}: add it to "
        "${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
endfunction()
