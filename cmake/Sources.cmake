# Source lists are globbed per folder so that parallel work on one folder never fights over a list.
function(vrl_glob_sources out)
  set(_all)
  foreach(_dir IN LISTS ARGN)
    file(GLOB _found CONFIGURE_DEPENDS ${_dir}/*.cpp)
    list(APPEND _all ${_found})
  endforeach()
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# A static library of the .cpp files in the given folders; an interface target while a folder
# holds headers only, so that dependants link the same name either way.
function(vrl_add_static name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS" ${ARGN})
  vrl_glob_sources(_src ${A_DIRS})
  if(_src)
    add_library(${name} STATIC ${_src})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
  endif()
endfunction()
