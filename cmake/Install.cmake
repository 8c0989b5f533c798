# What `cmake --install` puts where, and the packages that cpack makes of it.

# Components, so that the Debian package can hold another zorvik than the
# build's own: "zorvik" is the build's, "programs" everything else that
# cmake --install puts in place, "package_zorvik" and "debian" the package's
# own (installed only when asked for by name).
install(TARGETS zorvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zorvik)
install(TARGETS zrvsetup zrvtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
# The recipes for the host's turn: the lines for the host's files as
# examples, and the hosting service's add-on folder as it is to be used.
install(FILES doc/hosting/auxhost1.ini doc/hosting/pconfig.src doc/hosting/after-turn.sh
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT programs)
install(PROGRAMS packaging/hosting-service/c2aux1.sh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvik/hosting-service COMPONENT programs)

# A distribution links shared, and so does the package, also where the
# build's own zorvik is static: it then gets a zorvik of its own.
if(ZORVIK_STATIC_RUNTIME AND NOT ZORVIK_SANITIZE)
  add_executable(zorvik_package src/run/main.cc)
  target_link_libraries(zorvik_package PRIVATE zorvik_core)
  set_target_properties(zorvik_package PROPERTIES OUTPUT_NAME zorvik
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/package-zorvik)
  install(TARGETS zorvik_package RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT package_zorvik EXCLUDE_FROM_ALL)
  set(ZORVIK_PACKAGED_ZORVIK package_zorvik)
else()
  set(ZORVIK_PACKAGED_ZORVIK zorvik)
endif()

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
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
  else()
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
  endif()
endforeach()
if(ZORVIK_COMPRESSED_PAGES)
  add_custom_target(man-pages ALL DEPENDS ${ZORVIK_COMPRESSED_PAGES})
endif()

# Debian's own files: the copyright, the changelog of the package (whose
# revision is 1 for the first package of a release) and lintian's overrides.
set(ZORVIK_DEBIAN_RELEASE 1)
set(ZORVIK_DEBIAN_VERSION ${PROJECT_VERSION}-${ZORVIK_DEBIAN_RELEASE})
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog.in ${changelog} @ONLY)
if(ZORVIK_GZIP)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${ZORVIK_GZIP} -9 -n -c ${changelog} > ${changelog}.gz
    DEPENDS ${changelog}
    COMMENT "Compressing the package's changelog")
  add_custom_target(debian-changelog ALL DEPENDS ${changelog}.gz)
  set(changelog ${changelog}.gz)
endif()
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/lintian-overrides RENAME zorvik
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_COMPONENTS_ALL programs ${ZORVIK_PACKAGED_ZORVIK} debian)

# Everything that cmake --install and cpack take from the build, for a build
# of a few targets (the sample's) to make as well.
add_custom_target(installed-files)
add_dependencies(installed-files zorvik zrvsetup zrvtool)
foreach(target IN ITEMS zorvik_package man-pages debian-changelog)
  if(TARGET ${target})
    add_dependencies(installed-files ${target})
  endif()
endforeach()

set(CPACK_PACKAGE_NAME zorvik)
set(CPACK_PACKAGE_VENDOR "Zorvik")
set(CPACK_PACKAGE_CONTACT "Zorvik developers <zorvik@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "add-on for the host of a turn-based space strategy game")
# In lines of at most 80 characters, as Debian shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Zorvik runs once per turn on a game directory of the host: players order\n"
  "planetary buildings by friendly codes, and freighters may cloak and ships\n"
  "jump. zrvsetup sets a game up; zrvtool shows its configuration, buildings,\n"
  "outbox and log, checks a game before a turn and runs a dry turn on a copy.")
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
