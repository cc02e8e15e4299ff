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
set(CPACK_PACKAGE_CONTACT "talvo maintainers")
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
endif()

include(CPack)
