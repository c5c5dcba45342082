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
  # The licence in the read-me's encoding, UTF-8 with a BOM: read in the
  # system's code page instead, its copyright holder's name is garbled.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(ASCII 239 187 191 bom)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/LICENSE-launcher.txt CONTENT "${bom}${licence}"
       @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README-launcher.txt ${CMAKE_BINARY_DIR}/LICENSE-launcher.txt
          DESTINATION .)
  return()
endif()

include(GNUInstallDirs)
# Debian keeps a game's files under /usr/lib/games/<package> when, like
# this folder, they hold programs. (The game's folder, version and
# identity: cmake/VelunaraGame.cmake.)
set(VELUNARA_INSTALL_FOLDER "" CACHE STRING
    "The install folder, under the prefix: the launcher and the game's files; empty: lib/games/<package>")
if(VELUNARA_INSTALL_FOLDER STREQUAL "")
  set(VELUNARA_INSTALL_FOLDER lib/games/${VELUNARA_GAME_PACKAGE})
endif()
set(package ${VELUNARA_GAME_PACKAGE})
if(IS_ABSOLUTE "${VELUNARA_INSTALL_FOLDER}")
  set(install_folder "${VELUNARA_INSTALL_FOLDER}")
else()
  set(install_folder "\${CMAKE_INSTALL_PREFIX}/${VELUNARA_INSTALL_FOLDER}")
endif()

# menu-entry, with the menu entry it writes for a folder. It writes the
# packages' entries too, so one rule escapes a folder's name everywhere.
# The entry's name is the game's, and its icon the package's.
file(READ ${PROJECT_SOURCE_DIR}/platform/linux/velunara.desktop.in DESKTOP_ENTRY)
string(STRIP "${DESKTOP_ENTRY}" DESKTOP_ENTRY)
string(REPLACE "\\" "\\\\" entry_name "${VELUNARA_GAME_NAME}")
string(REPLACE "\nName=Velunara\n" "\nName=${entry_name}\n" DESKTOP_ENTRY "${DESKTOP_ENTRY}")
string(REPLACE "\nIcon=velunara\n" "\nIcon=${package}\n" DESKTOP_ENTRY "${DESKTOP_ENTRY}")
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
  # The game, without what is no part of it: version control's folders,
  # the litter desktops leave (thumbnail caches, folder settings, macOS's
  # resource forks) and the game's identity file, read by the build alone.
  set(not_the_game)
  foreach(name .git .gitignore .gitattributes .gitmodules .svn .hg .hgignore .bzr CVS _darcs
               Thumbs.db thumbs.db ehthumbs.db desktop.ini Desktop.ini .DS_Store __MACOSX
               .directory velunara-game.txt)
    list(APPEND not_the_game PATTERN ${name} EXCLUDE)
  endforeach()
  install(DIRECTORY ${velunara_game_folder}/ DESTINATION ${destination} USE_SOURCE_PERMISSIONS
          COMPONENT ${component} ${ARGN} ${not_the_game} REGEX "/\\._[^/]*$" EXCLUDE)
  # The game's own programs and libraries (ELF files) stripped as the
  # launcher is, where the package's files are: of what is left, lintian
  # would say nothing, and the player needs no symbols. One this machine's
  # strip cannot read (another processor's) stays as it is, and the maker
  # is told.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}\")
      file(GLOB_RECURSE files LIST_DIRECTORIES false \"\${folder}/*\")
      list(SORT files)
      foreach(file IN LISTS files)
        if(IS_SYMLINK \"\${file}\" OR file STREQUAL \"\${folder}/velunara\")
          continue()
        endif()
        file(READ \"\${file}\" magic LIMIT 4 HEX)
        if(magic STREQUAL 7f454c46)
          execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                                  --remove-section=.note \"\${file}\"
                          RESULT_VARIABLE failed ERROR_VARIABLE why)
          if(failed)
            message(WARNING \"The game's \${file} is not stripped: \${why}Strip it with the strip of its processor, or lintian reports it.\")
          endif()
        endif()
      endforeach()
    endif()" COMPONENT ${component} ${ARGN})
endfunction()

# velunara_install_icons(<destination> <component> [EXCLUDE_FROM_ALL]): the
# icon at every size the desktop's icon theme has a folder for, in the
# theme's layout under <destination>, and the scalable one where there is
# one (the project's own art has it; a game's own may not).
function(velunara_install_icons destination component)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icon-${size}.png RENAME ${VELUNARA_GAME_PACKAGE}.png
            DESTINATION ${destination}/${size}x${size}/apps COMPONENT ${component} ${ARGN})
  endforeach()
  if(EXISTS ${PROJECT_SOURCE_DIR}/assets/icon.svg)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icon.svg RENAME ${VELUNARA_GAME_PACKAGE}.svg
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
                  OUTPUT_FILE \"${CMAKE_BINARY_DIR}/${package}.desktop\" COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT Desktop)
install(FILES ${CMAKE_BINARY_DIR}/${package}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Desktop)
velunara_install_icons(${CMAKE_INSTALL_DATADIR}/icons/hicolor Desktop)

# The AppStream metainfo, from the game's identity; without one, the demo's
# texts.
function(xml_text value out)
  string(REPLACE "&" "&amp;" value "${value}")
  string(REPLACE "<" "&lt;" value "${value}")
  string(REPLACE ">" "&gt;" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
# The description's lines as <p> elements; an empty line ends one.
function(xml_paragraphs lines attributes out)
  xml_text("${lines}" lines)
  string(REGEX REPLACE "\n\n+" "\n</p>\n<p${attributes}>\n" lines "${lines}")
  string(REPLACE "\n" "\n      " lines "${lines}")
  string(REGEX REPLACE "\n      (</?p)" "\n    \\1" lines "${lines}")
  set(${out} "    <p${attributes}>\n      ${lines}\n    </p>\n" PARENT_SCOPE)
endfunction()
set(METAINFO_ID ${VELUNARA_GAME_METAINFO_ID})
set(METAINFO_DESKTOP_ID ${package}.desktop)
xml_text("${VELUNARA_GAME_CREDIT}" METAINFO_DEVELOPER)
xml_text("${VELUNARA_GAME_NAME}" name)
set(METAINFO_NAMES "  <name>${name}</name>\n")
if(VELUNARA_GAME_NAME_JA)
  xml_text("${VELUNARA_GAME_NAME_JA}" name)
  string(APPEND METAINFO_NAMES "  <name xml:lang=\"ja\">${name}</name>\n")
endif()
if(VELUNARA_GAME_SUMMARY)
  xml_text("${VELUNARA_GAME_SUMMARY}" summary)
  set(METAINFO_SUMMARIES "  <summary>${summary}</summary>\n")
  if(VELUNARA_GAME_SUMMARY_JA)
    xml_text("${VELUNARA_GAME_SUMMARY_JA}" summary)
    string(APPEND METAINFO_SUMMARIES "  <summary xml:lang=\"ja\">${summary}</summary>\n")
  endif()
else()
  set(METAINFO_SUMMARIES "  <summary>Start the game Velunara or read its manual</summary>
  <summary xml:lang=\"ja\">ゲーム「Velunara」の起動とマニュアル</summary>\n")
endif()
if(VELUNARA_GAME_DESCRIPTION)
  xml_paragraphs("${VELUNARA_GAME_DESCRIPTION}" "" METAINFO_DESCRIPTION)
  if(VELUNARA_GAME_DESCRIPTION_JA)
    xml_paragraphs("${VELUNARA_GAME_DESCRIPTION_JA}" " xml:lang=\"ja\"" paragraphs)
    string(APPEND METAINFO_DESCRIPTION "${paragraphs}")
  endif()
else()
  xml_paragraphs("The launcher of the game Velunara: one small window with the title picture
and four buttons, to start the game, read its HTML manual, see the installed
version and quit." "" METAINFO_DESCRIPTION)
  xml_paragraphs("ゲーム「Velunara」のランチャーです。タイトル画面の小さなウィンドウから、
ゲームの起動、HTML マニュアルの表示、バージョンの確認ができます。" " xml:lang=\"ja\"" paragraphs)
  string(APPEND METAINFO_DESCRIPTION "${paragraphs}")
endif()
# The licence of what the package is: the launcher's (MIT) with the demo,
# the game's otherwise (an SPDX name; MIT for Debian's Expat).
if(VELUNARA_GAME_LICENSE)
  string(REGEX REPLACE "^Expat$" "MIT" METAINFO_LICENSE "${VELUNARA_GAME_LICENSE}")
  if(METAINFO_LICENSE MATCHES "^[Pp]roprietary$")
    set(METAINFO_LICENSE LicenseRef-proprietary)
  endif()
else()
  set(METAINFO_LICENSE MIT)
endif()
set(VELUNARA_METAINFO ${VELUNARA_GAME_METAINFO_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/metainfo.xml.in ${CMAKE_BINARY_DIR}/${VELUNARA_METAINFO} @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${VELUNARA_METAINFO}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Desktop)

# Where the .deb has the install folder.
if(IS_ABSOLUTE "${VELUNARA_INSTALL_FOLDER}")
  string(REGEX REPLACE "^/+" "" velunara_deb_folder "${VELUNARA_INSTALL_FOLDER}")
else()
  set(velunara_deb_folder "usr/${VELUNARA_INSTALL_FOLDER}")
endif()
set(deb_folder ${velunara_deb_folder})

# The copyright file in Debian's machine-readable format, the licence's
# text as its License paragraph (a blank line is written " ."). With the
# demo every file is under the launcher's licence; with a game's own folder
# its files are under the game's terms, from its identity file, and the
# launcher alone under the launcher's.
function(debian_paragraph file out)
  file(READ "${file}" text)
  string(STRIP "${text}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
debian_paragraph(${PROJECT_SOURCE_DIR}/LICENSE VELUNARA_LICENSE_PARAGRAPH)
if(VELUNARA_GAME_FOLDER)
  set(GAME_NAME "${VELUNARA_GAME_NAME}")
  set(GAME_COPYRIGHT "${VELUNARA_GAME_COPYRIGHT}")
  set(GAME_LICENSE "${VELUNARA_GAME_LICENSE}")
  debian_paragraph("${VELUNARA_GAME_LICENSE_FILE}" GAME_LICENSE_PARAGRAPH)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright-game.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
else()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
endif()
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT Desktop)

# lintian's overrides that hold for every install folder; the package step
# adds those for the files it packs (cmake/VelunaraCPackStaging.cmake).
configure_file(${PROJECT_SOURCE_DIR}/packaging/lintian-overrides.in
               ${CMAKE_BINARY_DIR}/lintian-overrides @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/lintian-overrides RENAME ${package}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT Debian EXCLUDE_FROM_ALL)

velunara_install_folder(. Portable EXCLUDE_FROM_ALL)
velunara_install_icons(menu-icons Portable EXCLUDE_FROM_ALL)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README-launcher.txt.in
               ${CMAKE_BINARY_DIR}/README-launcher.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/README-launcher.txt DESTINATION . COMPONENT Portable EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE RENAME LICENSE-launcher.txt
        DESTINATION . COMPONENT Portable EXCLUDE_FROM_ALL)
install(PROGRAMS ${VELUNARA_MENU_ENTRY} DESTINATION . COMPONENT Portable EXCLUDE_FROM_ALL)
