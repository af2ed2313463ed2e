# One guide: groff with the ms macros and tbl, PDF output on A4. Any warning or a failed run
# fails the build, so a broken source never installs a broken guide.
get_filename_component(_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${_dir})
execute_process(
  COMMAND ${GROFF} -ms -t -Tpdf -dpaper=a4 -P-pa4 -ww ${SOURCE}
  OUTPUT_FILE ${OUTPUT}.part
  ERROR_VARIABLE _warnings
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0 OR NOT _warnings STREQUAL "")
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "groff could not typeset ${SOURCE} (${_result}):\n${_warnings}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
