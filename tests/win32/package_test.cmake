# The release zip holds Velunara.exe and the players' README.txt, with no
# folder around them, and nothing else: no test program, no helper.
#   cmake -DCPACK=<cpack> -DBUILD=<build folder> -DSCRATCH=<folder to empty>
#         -DPROGRAM=<Velunara.exe> -DVERSION=<x.y.z> -P package_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CPACK} --config ${BUILD}/CPackConfig.cmake -B ${SCRATCH}
                RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(failed)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()

set(zip_name Velunara-${VERSION}-win64.zip)
file(GLOB packages LIST_DIRECTORIES false RELATIVE ${SCRATCH} ${SCRATCH}/*)
if(NOT packages STREQUAL zip_name)
  message(FATAL_ERROR "expected just ${zip_name}, made: ${packages}")
endif()
set(zip ${SCRATCH}/${zip_name})

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip}
                OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${listing}" listing)
string(REPLACE "\n" ";" entries "${listing}")
list(SORT entries)
if(NOT entries STREQUAL "README.txt;Velunara.exe")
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
set(readme ${unpacked}/README.txt)
file(READ ${readme} hex HEX)
string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")  # "ef bb bf 56 ..."
if(NOT bytes MATCHES "^ef bb bf ")
  message(FATAL_ERROR "README.txt does not start with a UTF-8 BOM")
endif()
string(REPLACE "0d 0a " "" bare "${bytes}")
if(bare MATCHES "(^| )0[ad] ")
  message(FATAL_ERROR "README.txt has a line end other than CR LF")
endif()
file(READ ${readme} text)
string(FIND "${text}" "version ${VERSION}\n" stated_version)
if(stated_version EQUAL -1 OR text MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "README.txt does not state version ${VERSION}:\n${text}")
endif()

file(SIZE ${zip} bytes)
message(STATUS "${zip_name}: ${bytes} bytes")
