# The game the launcher ships with: its folder, its version and its
# identity, each settled once here, when the build is configured.
#
#   VELUNARA_GAME_FOLDER    the game's folder (nowVersion.txt, Game_VN1/,
#                           Manual/...); empty: the demo's, which the build
#                           lays out
#   VELUNARA_GAME_VERSION   the game's version; empty: the first line of the
#                           folder's nowVersion.txt
#   VELUNARA_GAME_IDENTITY  the file that names the game (see below); empty:
#                           velunara-game.txt in the game's folder, if there
#
# The version names the packages (the .deb's version, the tarball's and the
# zip's names) and is the Windows program's product version; the launcher's
# own, project() in CMakeLists.txt, stays its file version. The identity
# file is read here and nowhere else: the launcher reads nothing of it when
# it runs. Both are read again whenever they change.

set(VELUNARA_GAME_FOLDER "" CACHE PATH
    "The game's folder (nowVersion.txt, Game_VN1/, Manual/, anything else it holds), installed beside the launcher; empty: the demo's")
set(VELUNARA_GAME_VERSION "" CACHE STRING
    "The game's version, which names the packages; empty: the first line of the game folder's nowVersion.txt")
set(VELUNARA_GAME_IDENTITY "" CACHE FILEPATH
    "The file naming the game (name, credit, package...); empty: velunara-game.txt in the game's folder, if there")

# The demo's folder, laid out by demo/CMakeLists.txt, and its version.
set(VELUNARA_DEMO_GAME_FOLDER ${CMAKE_BINARY_DIR}/demo-game CACHE INTERNAL
    "The demo's game folder, made by the build")
set(VELUNARA_DEMO_GAME_VERSION 1.00)

if(VELUNARA_GAME_FOLDER)
  get_filename_component(velunara_game_folder "${VELUNARA_GAME_FOLDER}" ABSOLUTE)
  if(NOT EXISTS "${velunara_game_folder}/nowVersion.txt")
    message(FATAL_ERROR "VELUNARA_GAME_FOLDER holds no nowVersion.txt: ${velunara_game_folder}")
  endif()
else()
  set(velunara_game_folder ${VELUNARA_DEMO_GAME_FOLDER})
endif()

# --- The version.
if(NOT VELUNARA_GAME_VERSION STREQUAL "")
  set(game_version "${VELUNARA_GAME_VERSION}")
  set(version_from "VELUNARA_GAME_VERSION")
elseif(VELUNARA_GAME_FOLDER)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${velunara_game_folder}/nowVersion.txt")
  file(STRINGS "${velunara_game_folder}/nowVersion.txt" game_version LIMIT_COUNT 1)
  string(STRIP "${game_version}" game_version)
  set(version_from "${velunara_game_folder}/nowVersion.txt")
else()
  set(game_version ${VELUNARA_DEMO_GAME_VERSION})
  set(version_from "the demo")
endif()
# A version dpkg orders (a digit first, then letters, digits and . + ~),
# which is also a file name anywhere.
if(NOT game_version MATCHES "^[0-9][A-Za-z0-9.+~]*$")
  message(FATAL_ERROR "The game's version '${game_version}' (from ${version_from}) is no package "
          "version: a digit first, then only letters, digits and . + ~. Give one with "
          "-DVELUNARA_GAME_VERSION=<version>.")
endif()
set(VELUNARA_GAME_VERSION_TEXT ${game_version})
# The version record's numbers: the first four runs of digits ("2.05" gives
# 2,5,0,0), each at most 65535.
string(REGEX MATCHALL "[0-9]+" numbers "${game_version}")
set(fixed)
foreach(index RANGE 3)
  list(LENGTH numbers count)
  set(number 0)
  if(index LESS count)
    list(GET numbers ${index} number)
    math(EXPR number "${number} + 0")  # leading zeros away
    if(number GREATER 65535)
      set(number 65535)
    endif()
  endif()
  list(APPEND fixed ${number})
endforeach()
string(JOIN "," VELUNARA_GAME_VERSION_FIXED ${fixed})

# --- The identity: one "key = value" a line, in UTF-8; "#" starts a
# comment line. Every key may be left out, and then holds today's text.
#   name            the game's name: the window's caption, About's first
#                   line, the menu entry's and the metainfo's name
#   name[ja]        its Japanese name in the metainfo
#   credit          who made it: About's "制作：" line, the metainfo's
#                   developer
#   package         the package's name (lower case, digits, + - .), which
#                   also names the menu entry, the icon and the files
#   summary         one line: the .deb's summary and the metainfo's
#   summary[ja]     the metainfo's in Japanese
#   description     a line of the .deb's and the metainfo's description;
#                   repeated for more lines
#   description[ja] the same in Japanese, for the metainfo
#   metainfo-id     the AppStream id (reverse domain: org.example.game)
#   copyright       the game's copyright ("2026 Name") and
#   license         its licence's short name, and
#   license-file    the licence's text, a file named from the identity
#                   file's folder: the copyright file's paragraph on the
#                   game's files. A game folder of its own needs all three.
set(identity_keys name name[ja] credit package summary summary[ja] description description[ja]
                  metainfo-id copyright license license-file)
set(game_name "Velunara")
set(game_name_ja "ヴェルナーラ")
set(game_credit "Velunara開発チーム")
set(game_package velunara)
set(game_summary "")
set(game_summary_ja "")
set(game_description "")
set(game_description_ja "")
set(game_metainfo_id org.velunara.velunara)
set(game_copyright "")
set(game_license "")
set(game_license_file "")

if(VELUNARA_GAME_IDENTITY)
  get_filename_component(identity "${VELUNARA_GAME_IDENTITY}" ABSOLUTE)
  if(NOT EXISTS "${identity}")
    message(FATAL_ERROR "VELUNARA_GAME_IDENTITY names no file: ${identity}")
  endif()
elseif(EXISTS "${velunara_game_folder}/velunara-game.txt")
  set(identity "${velunara_game_folder}/velunara-game.txt")
else()
  set(identity "")
endif()

if(identity)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${identity}")
  file(READ "${identity}" text)
  # Lines as a list, with any ";" of theirs kept aside.
  string(ASCII 31 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(ASCII 239 187 191 bom)
  string(REGEX REPLACE "^${bom}" "" text "${text}")
  string(ASCII 1 2 3 4 5 6 7 8 9 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127
         control)
  string(REPLACE "\n" ";" lines "${text}")
  set(given)
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    string(REPLACE "${semicolon}" ";" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    set(where "${identity}, line ${line_number}")
    if(NOT line MATCHES "^([^=]+)=(.*)$")
      message(FATAL_ERROR "${where}: not \"key = value\": ${line}")
    endif()
    string(STRIP "${CMAKE_MATCH_1}" key)
    string(STRIP "${CMAKE_MATCH_2}" value)
    if(NOT key IN_LIST identity_keys)
      string(JOIN ", " known ${identity_keys})
      message(FATAL_ERROR "${where}: unknown key '${key}' (known: ${known})")
    endif()
    if(value STREQUAL "" AND NOT key MATCHES "^description")
      message(FATAL_ERROR "${where}: '${key}' is empty")
    endif()
    if(value MATCHES "[${control}]")
      message(FATAL_ERROR "${where}: '${key}' holds a control character")
    endif()
    if(key IN_LIST given AND NOT key MATCHES "^description")
      message(FATAL_ERROR "${where}: '${key}' given twice")
    endif()
    list(APPEND given ${key})
    string(REGEX REPLACE "[][]" "_" var "${key}")
    string(REPLACE "-" "_" var "game_${var}")
    string(REGEX REPLACE "_ja_$" "_ja" var "${var}")
    if(key MATCHES "^description")
      # Lines kept apart by a newline; an empty one ends a paragraph.
      if(DEFINED ${var}_lines)
        string(APPEND ${var}_lines "\n${value}")
      else()
        set(${var}_lines "${value}")
      endif()
      set(${var} "${${var}_lines}")
    else()
      set(${var} "${value}")
    endif()
  endforeach()

  if(NOT game_package MATCHES "^[a-z0-9][a-z0-9.+-]+$")
    message(FATAL_ERROR "${identity}: 'package' must be lower-case letters, digits, + - and ., "
            "two at least, beginning with a letter or digit: ${game_package}")
  endif()
  if(NOT game_metainfo_id MATCHES "^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z0-9_]+)+$")
    message(FATAL_ERROR "${identity}: 'metainfo-id' must be a reverse domain name such as "
            "org.example.game: ${game_metainfo_id}")
  endif()
  if(game_license_file)
    get_filename_component(identity_folder "${identity}" DIRECTORY)
    get_filename_component(game_license_file "${game_license_file}" ABSOLUTE BASE_DIR "${identity_folder}")
    if(NOT EXISTS "${game_license_file}" OR IS_DIRECTORY "${game_license_file}")
      message(FATAL_ERROR "${identity}: 'license-file' names no file: ${game_license_file}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${game_license_file}")
  endif()
  # A name given without its Japanese one: no Japanese name for another's.
  if("name" IN_LIST given AND NOT "name[ja]" IN_LIST given)
    set(game_name_ja "")
  endif()
endif()

# A game folder of its own says under which terms its files are: the .deb
# must not claim them for the launcher's licence. (The Windows zip holds the
# launcher alone.)
if(VELUNARA_GAME_FOLDER AND NOT WIN32)
  foreach(key copyright license license-file)
    string(REPLACE "-" "_" var "game_${key}")
    if(NOT ${var})
      if(identity)
        set(in "${identity}")
      else()
        set(in "velunara-game.txt in the game's folder (or VELUNARA_GAME_IDENTITY)")
      endif()
      message(FATAL_ERROR "The game's '${key}' is missing from ${in}: a game folder of its own "
              "needs 'copyright', 'license' and 'license-file', which the copyright file "
              "states for the game's files.")
    endif()
  endforeach()
endif()

foreach(var name name_ja credit package summary summary_ja description description_ja
            metainfo_id copyright license license_file)
  string(TOUPPER "VELUNARA_GAME_${var}" out)
  set(${out} "${game_${var}}")
endforeach()

# The texts the launcher shows, built into it.
function(velunara_c_string value out)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()
velunara_c_string("${VELUNARA_GAME_NAME}" VELUNARA_GAME_NAME_C)
velunara_c_string("${VELUNARA_GAME_CREDIT}" VELUNARA_GAME_CREDIT_C)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/game_identity.h CONTENT [=[
#pragma once
// Written by CMake from the game's identity (cmake/VelunaraGame.cmake).
#define VELUNARA_GAME_NAME @VELUNARA_GAME_NAME_C@
#define VELUNARA_GAME_CREDIT @VELUNARA_GAME_CREDIT_C@
]=] @ONLY)
