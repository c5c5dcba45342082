# The release packages as a game maker makes them from a game folder of
# their own: a native game built without stripping, a manual with pictures,
# their identity file, version control's folder and a desktop's litter.
# The project is configured and its packages made in a scratch build
# folder, as the README says, with the tests left out:
#  - the game's identity names the package, the menu entry, the icons and
#    the metainfo, and the About box's credit and the window's caption are
#    the maker's, built into the launcher;
#  - the copyright file puts the game's files under the game's terms and
#    the launcher alone under its licence;
#  - only the game is packed: no .git/, Thumbs.db, desktop.ini, .DS_Store,
#    nor the identity file; the game's program is stripped;
#  - lintian --pedantic, its informational tags included, finds nothing to
#    say: each override holds for a file packed;
#  - packed again in another umask, time zone and UTF-8 locale, staged on
#    tmpfs, the same bytes; in a locale that is no UTF-8, a message that
#    asks for one;
#  - nowVersion.txt at 2.05, then 2.06: two packages, and the second
#    installs over the first (into a scratch dpkg database, as root).
#   cmake -DSOURCE=<source folder> -DSCRATCH=<folder to empty> -DCPACK=<cpack>
#         -DCXX=<C++ compiler> -DASSETS=<assets/> -DPROCESSOR=<x86_64...>
#         -P maker_package_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../other_builder.cmake)
file(REMOVE_RECURSE ${SCRATCH})
set(game ${SCRATCH}/星見の丘)
set(build ${SCRATCH}/build)

# --- The maker's folder.
file(WRITE ${game}/nowVersion.txt "2.05\r\n")
file(WRITE ${SCRATCH}/game.cpp [=[
#include <cstdio>
int main(int argc, char** argv) {
  char line[64];
  std::sprintf(line, "%d", argc);
  std::puts(argc > 1 ? argv[1] : line);
}
]=])
file(MAKE_DIRECTORY ${game}/Game_VN1)
# Unstripped, with symbols and notes, and no checked functions.
execute_process(COMMAND ${CXX} -g -O2 -U_FORTIFY_SOURCE -fstack-protector-strong
                        -Wl,-z,relro,-z,now ${SCRATCH}/game.cpp -o ${game}/Game_VN1/RPG_RT.exe
                COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${game}/Manual/index.html
     "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>星見の丘</title></head>\n"
     "<body><img src=\"画像/表紙.png\" alt=\"\"><img src=\"title.jpg\" alt=\"\"></body></html>\n")
file(MAKE_DIRECTORY ${game}/Manual/画像)
file(COPY_FILE ${ASSETS}/icon-32.png ${game}/Manual/画像/表紙.png)
file(GLOB frames ${ASSETS}/title*.jpg)
list(GET frames 0 frame)
file(COPY_FILE ${frame} ${game}/Manual/title.jpg)
file(WRITE ${game}/LICENSE.txt "星見の丘 © 2026 星見工房\n\nAll rights reserved. The game may be copied whole and\nunchanged.\n")
file(WRITE ${game}/velunara-game.txt [=[
# 星見の丘: what the packages and the launcher call it.
name = 星見の丘
name[ja] = 星見の丘
credit = 星見工房
package = hoshimi
metainfo-id = jp.hoshimi.hoshimi
summary = quiet game of the night sky
summary[ja] = 夜空を見上げる静かなゲーム
description = A short game about a hill, a telescope and the stars above
description = a small town.
description[ja] = 丘と望遠鏡と星のゲームです。
copyright = 2026 星見工房
license = proprietary
license-file = LICENSE.txt
]=])
set(litter .git/HEAD .git/objects/ab/cdef .svn/entries Thumbs.db desktop.ini .DS_Store
           Manual/Thumbs.db Manual/._index.html Manual/画像/desktop.ini)
foreach(file IN LISTS litter)
  file(WRITE ${game}/${file} "litter\n")
endforeach()

# --- Configured and packed as the README says, tests left out.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "${what} failed:\n${log}")
  endif()
  set(log "${log}" PARENT_SCOPE)
endfunction()
run(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G Ninja -DCMAKE_BUILD_TYPE=Release
              -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DBUILD_TESTING=OFF -DVELUNARA_GAME_FOLDER=${game})
# In a UTF-8 locale, as the release preset builds: the game's names are
# Japanese.
run(packing ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 nice ${CMAKE_COMMAND} --build ${build} --target package)
if(log MATCHES "not stripped")
  message(FATAL_ERROR "the game's program was not stripped:\n${log}")
endif()
execute_process(COMMAND dpkg --print-architecture
                OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(deb ${build}/hoshimi_2.05_${architecture}.deb)
set(tarball ${build}/hoshimi-2.05-linux-${PROCESSOR}.tar.gz)
foreach(package ${deb} ${tarball})
  if(NOT EXISTS ${package})
    file(GLOB made ${build}/*.deb ${build}/*.tar.gz)
    message(FATAL_ERROR "expected ${package}, made: ${made}")
  endif()
endforeach()

# --- The launcher: the maker's name and credit built in, the demo's gone.
file(STRINGS ${build}/velunara credits ENCODING UTF-8 REGEX "制作：")
if(NOT credits MATCHES "制作：星見工房" OR credits MATCHES "Velunara開発チーム")
  message(FATAL_ERROR "the launcher's credit line is not the maker's: ${credits}")
endif()
file(STRINGS ${build}/velunara names ENCODING UTF-8 REGEX "星見の丘")
if(NOT names)
  message(FATAL_ERROR "the launcher does not carry the game's name")
endif()

# --- The .deb.
set(root ${SCRATCH}/deb-root)
run(dpkg-deb dpkg-deb -x ${deb} ${root})
set(folder ${root}/usr/lib/games/hoshimi)
foreach(file ${litter} velunara-game.txt)
  if(EXISTS ${folder}/${file})
    message(FATAL_ERROR "the .deb holds ${file}, which is no part of the game")
  endif()
endforeach()
foreach(file velunara nowVersion.txt Game_VN1/RPG_RT.exe Manual/index.html Manual/画像/表紙.png
             Manual/title.jpg LICENSE.txt)
  if(NOT EXISTS ${folder}/${file})
    message(FATAL_ERROR "the .deb lacks the game's ${file}")
  endif()
endforeach()
run(readelf readelf -S --wide ${folder}/Game_VN1/RPG_RT.exe)
if(log MATCHES "\\.symtab|\\.debug_|\\.comment")
  message(FATAL_ERROR "the game's program is packed unstripped:\n${log}")
endif()

file(READ ${root}/usr/share/applications/hoshimi.desktop entry)
if(NOT entry MATCHES "\nName=星見の丘\n" OR NOT entry MATCHES "\nIcon=hoshimi\n"
   OR NOT EXISTS ${root}/usr/share/icons/hicolor/48x48/apps/hoshimi.png)
  message(FATAL_ERROR "the menu entry or the icon is not the game's:\n${entry}")
endif()
set(metainfo ${root}/usr/share/metainfo/jp.hoshimi.hoshimi.metainfo.xml)
run(appstreamcli appstreamcli validate --no-net ${metainfo})
file(READ ${metainfo} text)
foreach(expected "<id>jp.hoshimi.hoshimi</id>" "<name>星見の丘</name>"
                 "<summary>quiet game of the night sky</summary>"
                 "<summary xml:lang=\"ja\">夜空を見上げる静かなゲーム</summary>"
                 "telescope and the stars above\n      a small town." "<developer_name>星見工房</developer_name>"
                 "<project_license>LicenseRef-proprietary</project_license>"
                 "<launchable type=\"desktop-id\">hoshimi.desktop</launchable>")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the metainfo lacks ${expected}:\n${text}")
  endif()
endforeach()
if(text MATCHES "Velunara")
  message(FATAL_ERROR "the metainfo still names Velunara:\n${text}")
endif()

file(READ ${root}/usr/share/doc/hoshimi/copyright copyright)
foreach(expected "\nUpstream-Name: 星見の丘\n"
                 "\nFiles: *\nCopyright: 2026 星見工房\nLicense: proprietary\n 星見の丘 © 2026 星見工房\n .\n All rights reserved."
                 "\nFiles: usr/lib/games/hoshimi/velunara\nCopyright: 2026 Velunara開発チーム\nLicense: Expat\n")
  string(FIND "${copyright}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the copyright file lacks '${expected}':\n${copyright}")
  endif()
endforeach()

function(deb_field deb name out)
  execute_process(COMMAND dpkg-deb --field ${deb} ${name}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
deb_field(${deb} Package package)
deb_field(${deb} Version version)
deb_field(${deb} Description description)
if(NOT package STREQUAL "hoshimi" OR NOT version STREQUAL "2.05"
   OR NOT description STREQUAL "quiet game of the night sky\n A short game about a hill, a telescope and the stars above\n a small town.")
  message(FATAL_ERROR "the .deb's fields are not the game's: ${package} ${version}\n${description}")
endif()

# lintian, with every check there is and what it only informs of
# (an override that holds for no file, above all).
execute_process(COMMAND lintian --pedantic --display-info ${deb}
                RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE complaints)
string(REGEX REPLACE "[^\n]*running with root privileges is not recommended![^\n]*\n?" ""
       complaints "${complaints}")
if(failed OR NOT said STREQUAL "" OR NOT complaints STREQUAL "")
  message(FATAL_ERROR "lintian --pedantic --display-info on the maker's .deb:\n${said}${complaints}")
endif()

# --- The tarball: the same game, without the litter.
set(root ${SCRATCH}/tarball-root)
file(MAKE_DIRECTORY ${root})
run(tar tar -xzf ${tarball} -C ${root})
set(folder ${root}/hoshimi-2.05-linux-${PROCESSOR})
foreach(file ${litter} velunara-game.txt)
  if(EXISTS ${folder}/${file})
    message(FATAL_ERROR "the tarball holds ${file}, which is no part of the game")
  endif()
endforeach()
if(NOT EXISTS ${folder}/Manual/画像/表紙.png OR NOT EXISTS ${folder}/menu-icons/48x48/apps/hoshimi.png)
  message(FATAL_ERROR "the tarball lacks the manual's picture or the game's icon")
endif()

# --- Packed again by another builder: the same bytes.
set(again ${SCRATCH}/again)
velunara_other_builders_folder(again velunara-maker-test)
velunara_other_builders_locale(locale)
function(repack locale)
  execute_process(COMMAND sh -c "umask 077 && exec env TZ=Pacific/Chatham LC_ALL=$0 \"$1\" --config \"$2\" -B \"$3\""
                          ${locale} ${CPACK} ${build}/CPackConfig.cmake ${again}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  set(failed ${failed} PARENT_SCOPE)
  set(log "${log}" PARENT_SCOPE)
endfunction()
repack(${locale})
if(failed)
  message(FATAL_ERROR "packing again failed:\n${log}")
endif()
foreach(package ${deb} ${tarball})
  get_filename_component(name ${package} NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${package} ${again}/${name}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${name} packed again (umask 077, Pacific/Chatham, ${locale}, in ${again}) differs")
  endif()
endforeach()
# In a locale that is no UTF-8 cpack cannot read the Japanese names: the
# package step says so, and why.
repack(C)
string(REPLACE "\n" " " log "${log}")
if(NOT failed OR NOT log MATCHES "no ASCII.*UTF-8 locale")
  message(FATAL_ERROR "packing in the C locale: expected the package step to ask for a UTF-8 one:\n${log}")
endif()
file(REMOVE_RECURSE ${again})

# --- The next version: nowVersion.txt alone changes, and the build reads
# it again.
file(WRITE ${game}/nowVersion.txt "2.06\r\n")
run(packing ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CMAKE_COMMAND} --build ${build} --target package)
set(next ${build}/hoshimi_2.06_${architecture}.deb)
if(NOT EXISTS ${next} OR NOT EXISTS ${build}/hoshimi-2.06-linux-${PROCESSOR}.tar.gz)
  message(FATAL_ERROR "nowVersion.txt at 2.06 made no package of 2.06")
endif()
deb_field(${next} Version version)
execute_process(COMMAND dpkg --compare-versions ${version} gt 2.05 RESULT_VARIABLE not_newer)
if(not_newer)
  message(FATAL_ERROR "the next .deb's version ${version} is not newer than 2.05")
endif()

# Installed, then the next installed over it, in a dpkg database of its own
# (dpkg needs root for the files' owners).
execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT user STREQUAL "0")
  message(STATUS "not root: the install over the last version is left out")
  return()
endif()
set(system ${SCRATCH}/system)
file(MAKE_DIRECTORY ${system}/var/lib/dpkg/info ${system}/var/lib/dpkg/updates
                    ${system}/var/lib/dpkg/triggers)
file(TOUCH ${system}/var/lib/dpkg/status ${system}/var/lib/dpkg/available)
set(dpkg dpkg --root=${system} --log=/dev/null --force-depends --force-script-chrootless)
run("installing 2.05" ${dpkg} --install ${deb})
run("installing 2.06 over 2.05" ${dpkg} --install ${next})
run(dpkg-query dpkg-query --root=${system} --show --showformat=\${Version} hoshimi)
file(STRINGS ${system}/usr/lib/games/hoshimi/nowVersion.txt installed)
if(NOT log STREQUAL "2.06" OR NOT installed STREQUAL "2.06")
  message(FATAL_ERROR "after installing 2.06 over 2.05: dpkg says '${log}', nowVersion.txt '${installed}'")
endif()
