# A document of the Windows zip as Notepad and "type" in cmd show it: plain
# text with CR LF line ends.
#   cmake -DKIND=<kind> -DSOURCE=<file> -DOUTPUT=<file> [-DVERSION=<v>]
#         [-DGROFF=<groff>] -P windows_text.cmake
# KIND man: the manual page (with "keldrix <VERSION>" on its title line)
# rendered by groff as UTF-8 text without bold or underlining (the page shows
# the screen's "■"), a byte-order mark first, so that Notepad of every
# Windows takes it for UTF-8.
# KIND plain: the file as it is, its line ends made CR LF.

include(${CMAKE_CURRENT_LIST_DIR}/man_version.cmake)

file(READ ${SOURCE} text)
if(KIND STREQUAL "man")
  keldrix_man_with_version("${text}" ${VERSION} text)
  file(WRITE ${OUTPUT}.in "${text}")
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-c -P-b -P-u -P-o
                  INPUT_FILE ${OUTPUT}.in
                  OUTPUT_VARIABLE text
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "${GROFF} could not render ${SOURCE}: ${errors}")
  endif()
  string(ASCII 239 187 191 byte_order_mark)
  string(PREPEND text "${byte_order_mark}")
elseif(NOT KIND STREQUAL "plain")
  message(FATAL_ERROR "windows_text.cmake: KIND is man or plain, not \"${KIND}\"")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
