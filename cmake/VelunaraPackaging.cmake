# Release packages: `cmake --build --preset <windows|linux> --target package`.
# What each holds is chosen from the install's components
# (cmake/VelunaraInstall.cmake):
#   Windows: a flat zip: Velunara.exe, the players' read-me and the licence.
#   Linux:   a .deb that installs the whole install folder where Debian keeps
#            a game's files (/usr/lib/games/velunara), with its menu entry,
#            icons, metainfo and copyright; and a .tar.gz of one folder that
#            runs wherever the player unpacks it.
# Each is named after the game and its version (cmake/VelunaraGame.cmake):
# a package of the game's next version installs over the last.
# Reproducible: the package step takes the last commit's time for every
# date it writes and works in UTC (cmake/VelunaraCPackOptions.cmake), and
# the packages are packed again sorted, with fixed owners and modes
# (cmake/VelunaraCPackFinish.cmake).

set(VELUNARA_PACKAGE_MAINTAINER "${VELUNARA_COPYRIGHT_HOLDER} <velunara@users.noreply.invalid>" CACHE STRING
    "The Maintainer of the .deb (name <address>)")

set(CPACK_PACKAGE_NAME Velunara)
set(CPACK_PACKAGE_VERSION ${VELUNARA_GAME_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR "${VELUNARA_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_CONTACT ${VELUNARA_PACKAGE_MAINTAINER})
if(VELUNARA_GAME_SUMMARY)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VELUNARA_GAME_SUMMARY}")
else()
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher window of the game Velunara")
endif()
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Read at package time: where the commit's time comes from, and what each
# package holds.
set(CPACK_VELUNARA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_VELUNARA_BUILD_DIR ${CMAKE_BINARY_DIR})
set(CPACK_VELUNARA_MAINTAINER ${VELUNARA_PACKAGE_MAINTAINER})
set(CPACK_VELUNARA_PACKAGE ${VELUNARA_GAME_PACKAGE})
set(CPACK_VELUNARA_GAME_NAME "${VELUNARA_GAME_NAME}")
set(CPACK_VELUNARA_LAUNCHER_VERSION ${PROJECT_VERSION})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/VelunaraCPackOptions.cmake)
# No folder around the zip's files, which unpack beside the game's; the
# tarball's one folder is its own (VelunaraCPackOptions.cmake).
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${VELUNARA_GAME_PACKAGE}-${VELUNARA_GAME_VERSION_TEXT}-win64)
  # Packed again with its members sorted: cpack packs them in the staging
  # file system's order.
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/VelunaraCPackFinish.cmake)
else()
  set(CPACK_GENERATOR TGZ DEB)
  # The tarball's name, and its folder's.
  set(VELUNARA_TARBALL_NAME
      ${VELUNARA_GAME_PACKAGE}-${VELUNARA_GAME_VERSION_TEXT}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_PACKAGE_FILE_NAME ${VELUNARA_TARBALL_NAME})
  set(CPACK_STRIP_FILES ON)
  # Modes whatever the builder's umask, and the .deb's changelog.
  # lintian's overrides for the files packed; then each package packed
  # again, the same bytes on any builder.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/VelunaraCPackStaging.cmake)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/VelunaraCPackFinish.cmake)
  set(CPACK_VELUNARA_DEB_FOLDER ${velunara_deb_folder})
  # The menu entry names the launcher by its full path, written while
  # installing from CMAKE_INSTALL_PREFIX. So the .deb is installed under the
  # prefix it will have on the user's machine, into a staging DESTDIR.
  set(CPACK_SET_DESTDIR ON)

  set(CPACK_DEBIAN_PACKAGE_NAME ${VELUNARA_GAME_PACKAGE})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends: the packages of every library the launcher links (GTK 3, GLib,
  # the C++ runtime...), as dpkg-shlibdeps finds them; WebKit2GTK 4.1,
  # which the launcher loads only when the manual opens, so no scan sees it;
  # and coreutils with `tee -p` (8.24), the relay that passes Wine's later
  # output on once the launcher has gone (/bin/sh starts it, and every
  # Debian has one).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libwebkit2gtk-4.1-0, coreutils (>= 8.24)")
  # A Windows build of the game is started through Wine when it is there.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS wine)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  if(VELUNARA_GAME_DESCRIPTION)
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${VELUNARA_GAME_DESCRIPTION}")
  else()
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
A small fixed-size window that starts the game Velunara, shows its HTML
manual in an embedded browser, tells the installed version and quits.

The package holds the game's whole install folder: the launcher beside
the game's own files (nowVersion.txt, Game_VN1/ and Manual/). The
launcher reads the game's version from nowVersion.txt and writes nothing.]=])
  endif()
endif()

include(CPack)
