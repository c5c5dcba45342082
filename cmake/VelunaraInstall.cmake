# What `cmake --install` and the release packages put where.
#
# Windows: Velunara.exe, the players' read-me and the licence, with no
# folder around them, to be copied into the game's folder.
#
# Linux: the whole install folder, which is the launcher beside the game's
# own files (it finds them beside its own executable and reads no command
# line, so nothing else can point it at them). The install rules come in
# components, which the packages pick from:
#   Folder    the install folder: the launcher and the game's folder
#             (VELUNARA_GAME_FOLDER), at VELUNARA_INSTALL_FOLDER
#   Desktop   its menu entry, its icons in the desktop's icon theme, its
#             AppStream metainfo and its copyright file
#   Debian    lintian's overrides (the .deb only)
#   Portable  the tarball's one folder that runs where it is unpacked: the
#             install folder again, with the licence, a read-me, the icons
#             and menu-entry, which adds them to the player's menu
# Plain `cmake --install` installs the first two.

if(WIN32)
  # The players' read-me is Japanese and English, so it is UTF-8 with a BOM
  # (its .in keeps the BOM) and CRLF line ends, which Notepad on every
  # Windows we run on reads right; the licence has CRLF line ends too. Both
  # are named after the launcher, so that unpacked into the game's folder
  # they clash with none of the game's own (README.txt above all); the
  # repository's README.md, on building and shipping the launcher, is not
  # for players.
  install(TARGETS Velunara RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/platform/win32/README.txt.in
                 ${CMAKE_BINARY_DIR}/README-launcher.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE-launcher.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README-launcher.txt ${CMAKE_BINARY_DIR}/LICENSE-launcher.txt
          DESTINATION .)
  return()
endif()

include(GNUInstallDirs)
set(VELUNARA_GAME_FOLDER "" CACHE PATH
    "The game's folder (nowVersion.txt, Game_VN1/, Manual/, anything else it holds), installed beside the launcher; empty: the demo's")
# Debian keeps a game's files under /usr/lib/games/<package> when, like
# this folder, they hold programs.
set(VELUNARA_INSTALL_FOLDER lib/games/velunara CACHE STRING
    "The install folder, under the prefix: the launcher and the game's files")

if(VELUNARA_GAME_FOLDER)
  get_filename_component(velunara_game_folder "${VELUNARA_GAME_FOLDER}" ABSOLUTE)
  if(NOT EXISTS "${velunara_game_folder}/nowVersion.txt")
    message(FATAL_ERROR "VELUNARA_GAME_FOLDER holds no nowVersion.txt: ${velunara_game_folder}")
  endif()
else()
  set(velunara_game_folder ${VELUNARA_DEMO_GAME_FOLDER})
endif()
if(IS_ABSOLUTE "${VELUNARA_INSTALL_FOLDER}")
  set(install_folder "${VELUNARA_INSTALL_FOLDER}")
else()
  set(install_folder "\${CMAKE_INSTALL_PREFIX}/${VELUNARA_INSTALL_FOLDER}")
endif()

# menu-entry, with the menu entry it writes for a folder. It writes the
# packages' entries too, so one rule escapes a folder's name everywhere.
file(READ ${PROJECT_SOURCE_DIR}/platform/linux/velunara.desktop.in DESKTOP_ENTRY)
string(STRIP "${DESKTOP_ENTRY}" DESKTOP_ENTRY)
set(VELUNARA_MENU_ENTRY ${CMAKE_BINARY_DIR}/menu-entry CACHE INTERNAL "The menu-entry script")
configure_file(${PROJECT_SOURCE_DIR}/packaging/menu-entry ${VELUNARA_MENU_ENTRY} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)

# velunara_install_folder(<destination> <component> [EXCLUDE_FROM_ALL]):
# the launcher and the game's folder beside it.
function(velunara_install_folder destination component)
  install(TARGETS velunara RUNTIME DESTINATION ${destination} COMPONENT ${component} ${ARGN})
  # A stripped launcher (the packages') keeps no compiler notes either.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/velunara\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component} ${ARGN})
  install(DIRECTORY ${velunara_game_folder}/ DESTINATION ${destination} USE_SOURCE_PERMISSIONS
          COMPONENT ${component} ${ARGN})
endfunction()

# velunara_install_icons(<destination> <component> [EXCLUDE_FROM_ALL]): the
# icon at every size the desktop's icon theme has a folder for, in the
# theme's layout under <destination>, and the scalable one where there is
# one (the project's own art has it; a game's own may not).
function(velunara_install_icons destination component)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icon-${size}.png RENAME velunara.png
            DESTINATION ${destination}/${size}x${size}/apps COMPONENT ${component} ${ARGN})
  endforeach()
  if(EXISTS ${PROJECT_SOURCE_DIR}/assets/icon.svg)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icon.svg RENAME velunara.svg
            DESTINATION ${destination}/scalable/apps COMPONENT ${component} ${ARGN})
  endif()
endfunction()

velunara_install_folder(${VELUNARA_INSTALL_FOLDER} Folder)

# The menu entry names the launcher by its full path, and its folder as the
# one to start in (a game started from the menu works there, as from a
# Windows shortcut's "Start in"), so it is written when installing, under
# the prefix given then (cmake --install --prefix, or the package's).
install(CODE "
  execute_process(COMMAND bash \"${VELUNARA_MENU_ENTRY}\" print \"${install_folder}\"
                  OUTPUT_FILE \"${CMAKE_BINARY_DIR}/velunara.desktop\" COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT Desktop)
install(FILES ${CMAKE_BINARY_DIR}/velunara.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Desktop)
velunara_install_icons(${CMAKE_INSTALL_DATADIR}/icons/hicolor Desktop)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.velunara.velunara.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Desktop)

# The copyright file in Debian's machine-readable format, the licence's
# text as its License paragraph (a blank line is written " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " VELUNARA_LICENSE_PARAGRAPH " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velunara COMPONENT Desktop)

# lintian's overrides, for the install folder where the .deb has it.
if(IS_ABSOLUTE "${VELUNARA_INSTALL_FOLDER}")
  string(REGEX REPLACE "^/+" "" deb_folder "${VELUNARA_INSTALL_FOLDER}")
else()
  set(deb_folder "usr/${VELUNARA_INSTALL_FOLDER}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/lintian-overrides.in
               ${CMAKE_BINARY_DIR}/lintian-overrides @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/lintian-overrides RENAME velunara
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT Debian EXCLUDE_FROM_ALL)

velunara_install_folder(. Portable EXCLUDE_FROM_ALL)
velunara_install_icons(menu-icons Portable EXCLUDE_FROM_ALL)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README-launcher.txt.in
               ${CMAKE_BINARY_DIR}/README-launcher.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/README-launcher.txt DESTINATION . COMPONENT Portable EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE RENAME LICENSE-launcher.txt
        DESTINATION . COMPONENT Portable EXCLUDE_FROM_ALL)
install(PROGRAMS ${VELUNARA_MENU_ENTRY} DESTINATION . COMPONENT Portable EXCLUDE_FROM_ALL)
