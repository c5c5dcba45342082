# cmake --install into a fresh prefix puts the whole install folder (the
# launcher beside the game's files), a menu entry that starts it there, the
# icon at every size, the metainfo and the copyright file where desktops
# and software centres look. The prefix holds characters the menu entry has
# to escape or quote, and one that GLib will not find a program by unless
# the entry is written for it ("%"), with an "=" after it, which a program
# that starts another may take for a setting. (A backslash, which CMake's
# install takes for a separator, is tried by the menu-entry test.)
#   cmake -DBUILD=<build folder> -DSCRATCH=<folder to empty> -DASSETS=<assets/>
#         -DGAME=<the game's folder> -DINSTALL_FOLDER=<under the prefix>
#         -DPACKAGE=<package name> -DMETAINFO=<metainfo file name>
#         -DSTAND_IN=<stand-in program> -P install_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/menu_entry.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/held_files.cmake)
file(REMOVE_RECURSE ${SCRATCH})
set(prefix "${SCRATCH}/100% \"quoted\" $HOME `tick` %f=x ベルナラ")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

# The prefix holds the install folder (the launcher and exactly the game's
# files, as the game has them) and what desktops read.
set(folder "${prefix}/${INSTALL_FOLDER}")
set(entry share/applications/${PACKAGE}.desktop)
set(metainfo share/metainfo/${METAINFO})
file(GLOB_RECURSE game_files LIST_DIRECTORIES false RELATIVE ${GAME} ${GAME}/*)
velunara_icon_files(share/icons/hicolor ${ASSETS} icons)
set(expected ${entry} ${metainfo} share/doc/${PACKAGE}/copyright ${icons} ${INSTALL_FOLDER}/velunara)
foreach(file ${game_files})
  list(APPEND expected ${INSTALL_FOLDER}/${file})
endforeach()
velunara_check_held(${prefix} "${expected}" prefix)
velunara_check_game_copied(${GAME} ${folder} "install folder")
velunara_check_icons(${prefix}/share/icons/hicolor ${ASSETS} install)

# The entry, started as a desktop starts it, starts the launcher in its
# folder: here the stand-in in the launcher's place, which says how it was
# started.
velunara_validate_entry(${prefix}/${entry} install)
file(COPY_FILE ${STAND_IN} ${folder}/velunara)
velunara_start_entry(${prefix}/${entry} ${folder} ${SCRATCH} install)

execute_process(COMMAND appstreamcli validate --no-net ${prefix}/${metainfo}
                RESULT_VARIABLE invalid OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(invalid)
  message(FATAL_ERROR "appstreamcli validate: ${said}")
endif()
