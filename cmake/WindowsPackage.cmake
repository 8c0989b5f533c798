# cpack -G ZIP: the programs and, for Windows hosts, texts with CR LF line
# ends: README.TXT, the three manual pages, Zorvik's licence and the notices
# of the libraries in zrvsetup.exe and zrvtool.exe.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.TXT.in ${PROJECT_BINARY_DIR}/README.TXT
               @ONLY NEWLINE_STYLE CRLF)
# The batch file for the host's hooks, as cmd reads it: with CR LF line ends.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/zrvturn.bat ${PROJECT_BINARY_DIR}/ZRVTURN.BAT
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/NOTICES.TXT.in ${PROJECT_BINARY_DIR}/NOTICES.TXT
               @ONLY NEWLINE_STYLE CRLF)
install(TARGETS zorvik zrvsetup zrvtool RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.TXT ${PROJECT_BINARY_DIR}/ZRVTURN.BAT ${PROJECT_BINARY_DIR}/LICENSE.TXT
              ${PROJECT_BINARY_DIR}/NOTICES.TXT DESTINATION .)

# The manual pages as plain text, rendered by the build machine's groff.
find_program(ZORVIK_GROFF groff)
if(ZORVIK_GROFF)
  set(manuals)
  foreach(page zorvik zrvsetup zrvtool)
    string(TOUPPER ${page} name)
    set(text ${PROJECT_BINARY_DIR}/manual/${name}.TXT)
    add_custom_command(OUTPUT ${text}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/manual
      COMMAND ${CMAKE_COMMAND} -DGROFF=${ZORVIK_GROFF} -DPAGE=${PROJECT_SOURCE_DIR}/doc/man/${page}.1 -DOUT=${text}
              -P ${PROJECT_SOURCE_DIR}/cmake/ManualAsText.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/doc/man/${page}.1 ${PROJECT_SOURCE_DIR}/cmake/ManualAsText.cmake
      VERBATIM)
    list(APPEND manuals ${text})
  endforeach()
  add_custom_target(manual-text ALL DEPENDS ${manuals})
  install(FILES ${manuals} DESTINATION .)
else()
  message(WARNING "no groff here (apt-get install groff-base): the Windows zip will lack the manual pages")
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zorvik)
set(CPACK_PACKAGE_FILE_NAME zorvik-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Programs without their debug information.
set(CPACK_STRIP_FILES ON)
include(CPack)
