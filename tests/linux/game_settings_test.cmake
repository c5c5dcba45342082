# The game's version and identity as the build reads them
# (cmake/VelunaraGame.cmake): what a game folder's nowVersion.txt and
# identity file give, and each wrong or missing entry stopping the build
# with a message that names it.
#   cmake -DSOURCE=<source folder> -DSCRATCH=<folder to empty> -P game_settings_test.cmake
cmake_minimum_required(VERSION 3.25)

if(READ_SETTINGS)
  # The child: reads them as the build does, and says what it read.
  include(${SOURCE}/cmake/VelunaraGame.cmake)
  message("version=${VELUNARA_GAME_VERSION_TEXT}|fixed=${VELUNARA_GAME_VERSION_FIXED}|"
          "name=${VELUNARA_GAME_NAME}|credit=${VELUNARA_GAME_CREDIT}|package=${VELUNARA_GAME_PACKAGE}|"
          "id=${VELUNARA_GAME_METAINFO_ID}|description=${VELUNARA_GAME_DESCRIPTION}|")
  return()
endif()

file(REMOVE_RECURSE ${SCRATCH})
set(game ${SCRATCH}/game)
file(MAKE_DIRECTORY ${game})
file(WRITE ${game}/LICENSE.txt "All rights reserved.\n")
set(terms "copyright = 2026 星見工房\nlicense = proprietary\nlicense-file = LICENSE.txt\n")

# read(<identity file, or -> <nowVersion.txt> [-D...]): what the child says.
function(read identity version)
  file(WRITE ${game}/nowVersion.txt "${version}")
  file(REMOVE ${game}/velunara-game.txt)
  if(NOT identity STREQUAL "-")
    file(WRITE ${game}/velunara-game.txt "${identity}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DREAD_SETTINGS=ON -DSOURCE=${SOURCE}
                          -DVELUNARA_GAME_FOLDER=${game} ${ARGN} -P ${CMAKE_CURRENT_LIST_FILE}
                  WORKING_DIRECTORY ${SCRATCH}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  string(REGEX REPLACE "[ \n]+" " " said "${said}")  # CMake wraps its messages
  set(failed ${failed} PARENT_SCOPE)
  set(said "${said}" PARENT_SCOPE)
endfunction()

# What a maker writes: the version from nowVersion.txt as the game writes
# it (CR LF), or the one given; every entry, a
# description of two lines, a comment, a BOM and CR LF line ends.
string(ASCII 239 187 191 bom)
string(CONCAT full "${bom}# 星見の丘\r\nname = 星見の丘\r\nname[ja] = 星見の丘\r\ncredit = 星見工房\r\n"
            "package = hoshimi\r\nmetainfo-id = jp.hoshimi.game\r\nsummary = a quiet night, and stars\r\n"
            "description = First line,\r\ndescription = second line.\r\n${terms}")
# identity|nowVersion.txt|extra setting|what the child must say
set(cases
  "${full}|2.05\r\n||version=2.05|fixed=2,5,0,0|name=星見の丘|credit=星見工房|package=hoshimi|id=jp.hoshimi.game|description=First line, second line.|"
  "${terms}|2.06b\n||version=2.06b|fixed=2,6,0,0|name=Velunara|credit=Velunara開発チーム|package=velunara|id=org.velunara.velunara|"
  "${terms}|1.0 β\n|-DVELUNARA_GAME_VERSION=1.0.7|version=1.0.7|fixed=1,0,7,0|")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(POP_FRONT fields identity version setting)
  read("${identity}" "${version}" ${setting})
  foreach(expected IN LISTS fields)
    string(FIND "${said}" "${expected}|" at)
    if(failed OR at EQUAL -1)
      message(FATAL_ERROR "read ${version} ${setting}: expected ${expected}, got: ${said}")
    endif()
  endforeach()
endforeach()

# Wrong or missing entries: the build stops, naming it.
# identity|nowVersion.txt|what the message must hold
set(cases
  "name = X\ncolour = blue\n${terms}|1.00|unknown key 'colour'"
  "name = X\nname = Y\n${terms}|1.00|'name' given twice"
  "name =\n${terms}|1.00|'name' is empty"
  "just words\n${terms}|1.00|line 1: not \"key = value\""
  "package = Hoshimi Game\n${terms}|1.00|'package' must be"
  "metainfo-id = hoshimi\n${terms}|1.00|'metainfo-id' must be"
  "copyright = 2026 X\nlicense = proprietary\nlicense-file = gone.txt\n|1.00|'license-file' names no file"
  "name = X\nlicense = proprietary\nlicense-file = LICENSE.txt\n|1.00|'copyright' is missing"
  "-|1.00|'copyright' is missing"
  "${terms}|version 2|version 'version 2'"
  "${terms}|2.05-1|version '2.05-1'")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 identity)
  list(GET fields 1 version)
  list(GET fields 2 expected)
  read("${identity}" "${version}\r\n")
  string(FIND "${said}" "${expected}" at)
  if(NOT failed OR at EQUAL -1)
    message(FATAL_ERROR "expected the build to stop with \"${expected}\"; it said: ${said}")
  endif()
endforeach()
