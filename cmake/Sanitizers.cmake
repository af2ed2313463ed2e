# VRL_SANITIZE=address,undefined or VRL_SANITIZE=thread instruments every target of the build.
if(VRL_SANITIZE)
  set(_vrl_san_flags -fsanitize=${VRL_SANITIZE} -fno-omit-frame-pointer)
  if(VRL_SANITIZE MATCHES "undefined")
    list(APPEND _vrl_san_flags -fno-sanitize-recover=undefined)
  endif()
  # The reports need file and line of each frame, which line tables give: full debug information
  # only makes these builds slower. ThreadSanitizer sees every access at -O1 as well, and
  # compiles much faster there than at -O2. These come after the build type's own flags.
  list(APPEND _vrl_san_flags -g1)
  if(VRL_SANITIZE MATCHES "thread")
    list(APPEND _vrl_san_flags -O1)
  endif()
  add_compile_options(${_vrl_san_flags})
  add_link_options(-fsanitize=${VRL_SANITIZE})
  message(STATUS "Sanitizers: ${VRL_SANITIZE}")
endif()
