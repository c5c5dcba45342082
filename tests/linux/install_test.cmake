# cmake --install into a fresh prefix puts the launcher, the menu entry and
# the icon at every size where desktops look, and the entry starts that
# launcher.
#   cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -DASSETS=<assets/>
#         -P install_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(entry ${PREFIX}/share/applications/velunara.desktop)
velunara_icon_files(${PREFIX} icons)
foreach(file ${entry} ${icons})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The entry's own check, and its Exec line naming an installed program.
execute_process(COMMAND desktop-file-validate ${entry}
                RESULT_VARIABLE invalid OUTPUT_VARIABLE complaints ERROR_VARIABLE complaints)
if(invalid OR NOT complaints STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${complaints}")
endif()
file(STRINGS ${entry} exec REGEX "^Exec=")
string(REGEX REPLACE "^Exec=\"(.*)\"$" "\\1" launcher "${exec}")
if(NOT IS_ABSOLUTE "${launcher}" OR NOT EXISTS "${launcher}" OR IS_DIRECTORY "${launcher}")
  message(FATAL_ERROR "the entry starts no installed launcher: ${exec}")
endif()
# It starts in the launcher's folder, as a game started from it expects.
file(STRINGS ${entry} start_in REGEX "^Path=")
get_filename_component(launcher_folder "${launcher}" DIRECTORY)
if(NOT start_in STREQUAL "Path=${launcher_folder}")
  message(FATAL_ERROR "the entry does not start in the launcher's folder: ${start_in}")
endif()
file(GLOB_RECURSE installed_files LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
message(STATUS "installed: ${installed_files}")

velunara_check_icons("" ${PREFIX} ${ASSETS} install)
