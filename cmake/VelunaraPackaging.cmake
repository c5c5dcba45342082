# Release packages: `cmake --build --preset <windows|linux> --target package`.
# Each package holds what `cmake --install` installs for its target.
#   Windows: a flat zip, Velunara.exe and the players' README.txt.
#   Linux:   a .deb for /usr and a .tar.gz laid out from the root for the
#            configured install prefix (/usr/local unless set).

set(VELUNARA_PACKAGE_MAINTAINER "Velunara developers <dev@velunara.invalid>" CACHE STRING
    "The Maintainer of the .deb (name <address>)")

set(CPACK_PACKAGE_NAME Velunara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velunara developers")
set(CPACK_PACKAGE_CONTACT ${VELUNARA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher window of the game Velunara")
# No folder around the files: the zip unpacks beside the game's files, and
# the .tar.gz unpacks onto the root.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGE_FILE_NAME velunara-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_STRIP_FILES ON)
  # The folders in the packages are 755 whatever the builder's umask.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/VelunaraCPackFolders.cmake)
  # The menu entry names the launcher by its full path, written while
  # installing from CMAKE_INSTALL_PREFIX. So each package is installed under
  # the prefix it will have on the user's machine, into a staging DESTDIR;
  # cmake/VelunaraCPackOptions.cmake sets that prefix per package. (Left to
  # itself, CPack makes the .tar.gz with its staging folder as the prefix,
  # and the entry would start the launcher from there.)
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_VELUNARA_TARBALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/VelunaraCPackOptions.cmake)

  set(CPACK_DEBIAN_PACKAGE_NAME velunara)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends: the packages of every library the launcher links (GTK 3, GLib,
  # the C++ runtime...), as dpkg-shlibdeps finds them; and WebKit2GTK 4.1,
  # which the launcher loads only when the manual opens, so no scan sees it.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libwebkit2gtk-4.1-0")
  # A Windows build of the game is started through Wine when it is there.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS wine)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
A small fixed-size window that starts the game Velunara, shows its HTML
manual in an embedded browser, tells the installed version and quits.

The launcher lives in the game's install folder, where the game's own files
(nowVersion.txt, Game_VN1/ and Manual/) go beside it. It reads the game's
version from nowVersion.txt and writes nothing.]=])
endif()

include(CPack)
