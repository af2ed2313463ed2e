# `cmake --install <build> [--prefix <folder>]`: the library with its header and pkg-config file,
# the programs, the service start script and the folders the programs read, laid out as the
# build tree's stage folder is. The programs look for all of it under the install folder fixed
# at configure time (VRL_DEFAULT_HOME) or under $VARNELLO_HOME; the library also beside them.
install(TARGETS qvtr_dal LIBRARY DESTINATION lib)
# The public header with every header it includes (the status list holds the codes' names).
install(FILES ${PROJECT_SOURCE_DIR}/dal/core/qvtr_dal.h ${PROJECT_SOURCE_DIR}/dal/core/qvtr_dal_status.h
  ${PROJECT_SOURCE_DIR}/dal/core/qvtr_dal_exports.h DESTINATION include)
configure_file(${PROJECT_SOURCE_DIR}/cmake/qvtr_dal.pc.in ${CMAKE_BINARY_DIR}/qvtr_dal.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/qvtr_dal.pc DESTINATION lib/pkgconfig)

install(TARGETS pontavo_sim vrl_cli RUNTIME DESTINATION bin)
# The desktop program only when it was built: tools/run.sh builds the console programs alone
# first, and an install from there must still bring the start script and the folders.
if(TARGET vrl_gui)
  install(TARGETS vrl_gui RUNTIME DESTINATION bin OPTIONAL)
endif()
# What a user runs, staged as installed here (the start script is staged at configure time): all
# that tools/run.sh builds, leaving the tests and benchmarks to tools/test.sh. It builds the console
# programs first and runs its session before it builds the desktop program, which takes longest.
add_custom_target(vrl_console_programs)
add_dependencies(vrl_console_programs qvtr_dal vrl_cli pontavo_sim vrl_guides vrl_device_maps)
add_custom_target(vrl_programs)
add_dependencies(vrl_programs vrl_console_programs)
if(TARGET vrl_gui)
  add_dependencies(vrl_programs vrl_gui)
endif()
# The start script with its helper, and the script that stops the simulator it started.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/start_service ${PROJECT_SOURCE_DIR}/tools/start_service_folder
  ${PROJECT_SOURCE_DIR}/tools/stop_service DESTINATION bin)
# doc/ and devices/ install their own files; firmware images are the user's to put there.
install(DIRECTORY DESTINATION firmware)

# An installation elsewhere than the install folder the programs were built for needs
# VARNELLO_HOME to point at it.
install(CODE "
  if(NOT \"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"${VRL_DEFAULT_HOME}\")
    message(STATUS \"The programs were built for ${VRL_DEFAULT_HOME}: set VARNELLO_HOME=\${CMAKE_INSTALL_PREFIX} \"
                   \"to run them from here, or configure with -DVRL_DEFAULT_HOME=\${CMAKE_INSTALL_PREFIX}\")
  endif()")
