# cpack -G ZIP: the programs and a short text for Windows hosts.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.TXT.in ${PROJECT_BINARY_DIR}/README.TXT
               NEWLINE_STYLE CRLF)
# The batch file for the host's hooks, as cmd reads it: with CR LF line ends.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/zrvturn.bat ${PROJECT_BINARY_DIR}/ZRVTURN.BAT
               @ONLY NEWLINE_STYLE CRLF)
install(TARGETS zorvik zrvsetup zrvtool RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.TXT ${PROJECT_BINARY_DIR}/ZRVTURN.BAT DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zorvik)
set(CPACK_PACKAGE_FILE_NAME zorvik-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Programs without their debug information.
set(CPACK_STRIP_FILES ON)
include(CPack)
