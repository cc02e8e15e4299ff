# Release packages with CPack: on Linux a Debian package (the programs in
# /usr/games, the man pages in section 6, as Debian files games), on Windows
# a zip of the programs with a text on adding talvo to an interface.
# Portable: nothing here or in the build asks for the building machine's own
# processor (no -march=native), so a package runs on any x86-64 processor.
set(CPACK_PACKAGE_NAME talvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for xboard and UCI interfaces")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "talvo v1.2 QX plays strictly legal chess with rotated bitboards, an\n"
       "alpha-beta search with quiescence, a transposition table and an opening\n"
       "book compiled into the program. talvo speaks the xboard protocol\n"
       "(version 2) and talvo-uci the UCI protocol, so that any graphical chess\n"
       "interface can drive it; talvo-perft and talvo-bench count move trees and\n"
       "measure the search.")
# Name and address as Debian writes them; a packager sets their own at
# configure time (-DTALVO_MAINTAINER="Name <address>").
set(TALVO_MAINTAINER "talvo maintainers <talvo@example.org>" CACHE STRING "The packages' maintainer: Name <address>")
set(CPACK_PACKAGE_CONTACT "${TALVO_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME talvo-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Dependencies (libc6, libstdc++6, libgcc-s1) read from the programs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard | polyglot")
  # Debian wants the man pages and the changelog compressed (gzip -9n, so the
  # files carry no time stamp and build the same every time).
  if(TALVO_DEBIAN_LAYOUT)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
    set(compressed)
    foreach(page IN LISTS talvo_man_pages)
      list(APPEND compressed ${CMAKE_BINARY_DIR}/debian/${page}.6.gz)
      add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/${page}.6.gz
                         COMMAND sh -c "gzip -9nc '${CMAKE_SOURCE_DIR}/docs/${page}.6' > '${page}.6.gz'"
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/debian
                         DEPENDS ${CMAKE_SOURCE_DIR}/docs/${page}.6 VERBATIM)
    endforeach()
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
                       COMMAND sh -c "gzip -9nc changelog > changelog.gz"
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/debian
                       DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
    add_custom_target(talvo_debian_docs ALL DEPENDS ${compressed} ${CMAKE_BINARY_DIR}/debian/changelog.gz)
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
    install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
endif()

include(CPack)
