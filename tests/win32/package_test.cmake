# The release zip holds Velunara.exe, the players' read-me and the licence,
# with no folder around them, and nothing else: no test program, no helper.
# The read-me and the licence are named after the launcher, so unpacked
# into the game's folder they clash with none of the game's own files.
# It is named after the game's package and version. Made twice, in UTC on
# the disk and in Tokyo's time zone, umask 077, on tmpfs where there is one,
# it is the same bytes.
#   cmake -DCPACK=<cpack> -DBUILD=<build folder> -DSOURCE=<source folder>
#         -DSCRATCH=<folder to empty> -DPROGRAM=<Velunara.exe>
#         -DVERSION=<the game's version> -DPACKAGE=<package name>
#         -DLAUNCHER_VERSION=<x.y.z> -DLICENSE=<LICENSE> -P package_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../other_builder.cmake)
file(REMOVE_RECURSE ${SCRATCH})
function(make_zip into zone umask)
  execute_process(COMMAND sh -c "umask $0 && exec env TZ=$1 \"$2\" --config \"$3\" -B \"$4\""
                          ${umask} ${zone} ${CPACK} ${BUILD}/CPackConfig.cmake ${into}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "cpack failed:\n${log}")
  endif()
endfunction()
make_zip(${SCRATCH} UTC 022)

set(zip_name ${PACKAGE}-${VERSION}-win64.zip)
file(GLOB packages LIST_DIRECTORIES false RELATIVE ${SCRATCH} ${SCRATCH}/*)
if(NOT packages STREQUAL zip_name)
  message(FATAL_ERROR "expected just ${zip_name}, made: ${packages}")
endif()
set(zip ${SCRATCH}/${zip_name})

# Packed again: the same bytes, since every date in it is the last
# commit's. (Outside a git checkout it carries the packing time.)
execute_process(COMMAND git -C ${SOURCE} log -1 --format=%ct RESULT_VARIABLE no_git
                OUTPUT_QUIET ERROR_QUIET)
if(NOT no_git)
  set(again ${SCRATCH}/again)
  velunara_other_builders_folder(again velunara-zip-test)
  make_zip(${again} Asia/Tokyo 077)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${zip} ${again}/${zip_name}
                  RESULT_VARIABLE differs)
  file(REMOVE_RECURSE ${again})
  if(differs)
    message(FATAL_ERROR "${zip_name} packed in Asia/Tokyo, umask 077, in ${again} gives other "
            "bytes than in UTC, umask 022, in ${SCRATCH}")
  endif()
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip}
                OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${listing}" listing)
string(REPLACE "\n" ";" entries "${listing}")
list(SORT entries)
if(NOT entries STREQUAL "LICENSE-launcher.txt;README-launcher.txt;Velunara.exe")
  message(FATAL_ERROR "the zip holds: ${entries}")
endif()

set(unpacked ${SCRATCH}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip}
                WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${unpacked}/Velunara.exe ${PROGRAM}
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the zip's Velunara.exe is not the one built: ${PROGRAM}")
endif()

# Notepad reads the Japanese right only with a BOM, and shows one long line
# without CR LF on the Windows versions we still run on.
function(check_crlf file)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")  # "ef bb bf 56 ..."
  string(REPLACE "0d 0a " "" bare "${bytes}")
  if(bare MATCHES "(^| )0[ad] ")
    message(FATAL_ERROR "${file} has a line end other than CR LF")
  endif()
endfunction()
foreach(name README-launcher.txt LICENSE-launcher.txt)
  file(READ ${unpacked}/${name} hex LIMIT 3 HEX)
  if(NOT hex STREQUAL "efbbbf")
    message(FATAL_ERROR "${name} does not start with a UTF-8 BOM")
  endif()
endforeach()
set(readme ${unpacked}/README-launcher.txt)
check_crlf(${readme})
file(READ ${readme} text)
string(FIND "${text}" "version ${LAUNCHER_VERSION}\n" stated_version)
string(FIND "${text}" "LICENSE-launcher.txt" names_licence)
if(stated_version EQUAL -1 OR names_licence EQUAL -1 OR text MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "README-launcher.txt does not state version ${LAUNCHER_VERSION} and the licence:\n${text}")
endif()

# The licence, word for word, after its BOM, with CR LF line ends.
set(licence ${unpacked}/LICENSE-launcher.txt)
check_crlf(${licence})
file(READ ${licence} held OFFSET 3)
string(REPLACE "\r" "" held "${held}")
file(READ ${LICENSE} expected)
if(NOT held STREQUAL expected)
  message(FATAL_ERROR "LICENSE-launcher.txt is not the licence:\n${held}")
endif()

file(SIZE ${zip} bytes)
message(STATUS "${zip_name}: ${bytes} bytes")
