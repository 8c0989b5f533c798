# cmake -DGROFF=... -DPAGE=page.1 -DOUT=PAGE.TXT -P ManualAsText.cmake
# A manual page as plain ASCII text with CR LF line ends, for the Windows zip.
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rLL=78n ${PAGE}
                OUTPUT_VARIABLE text ERROR_VARIABLE problems RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT problems STREQUAL "")
  message(FATAL_ERROR "groff cannot render ${PAGE}: ${problems}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
