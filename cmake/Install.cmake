# What `cmake --install` puts where, and the packages that cpack makes of it.

install(TARGETS zorvik zrvsetup zrvtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages go compressed where gzip is at hand, as Debian expects them.
set(ZORVIK_MAN_PAGES zorvik.1 zrvsetup.1 zrvtool.1)
find_program(ZORVIK_GZIP gzip)
foreach(page IN LISTS ZORVIK_MAN_PAGES)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/doc/man/${page})
  if(ZORVIK_GZIP)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
      COMMAND ${ZORVIK_GZIP} -9 -n -c ${source} > ${compressed}
      DEPENDS ${source}
      COMMENT "Compressing the manual page ${page}")
    list(APPEND ZORVIK_COMPRESSED_PAGES ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
if(ZORVIK_COMPRESSED_PAGES)
  add_custom_target(man-pages ALL DEPENDS ${ZORVIK_COMPRESSED_PAGES})
endif()

set(CPACK_PACKAGE_NAME zorvik)
set(CPACK_PACKAGE_VENDOR "Zorvik")
set(CPACK_PACKAGE_CONTACT "Zorvik developers <zorvik@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Zorvik runs once per turn on a game directory of the host: players order planetary buildings by "
  "friendly codes, and freighters may cloak and ships jump. zrvsetup sets a game up; zrvtool shows its "
  "configuration, buildings, outbox and log, checks a game before a turn and runs a dry turn on a copy.")
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
if(NOT CPACK_GENERATOR AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
endif()
# Settings of one generator only: the file is read by cpack for the
# generator that runs, so each package type keeps its own.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackGeneratorOptions.cmake)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/CPackGeneratorOptions.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/CPackGeneratorOptions.cmake @ONLY)
include(CPack)
