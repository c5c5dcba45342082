# The tarball's menu-entry, run from folders whose names hold what a menu
# entry has to escape or quote: `add` writes a valid entry and the icons
# under the player's data folder (XDG_DATA_HOME), and the entry, started as
# a desktop starts it, starts the launcher in that folder; `remove` from
# another folder leaves them, from this one (also once moved) takes them
# away. A folder whose name is no UTF-8 cannot be named by an entry, and is
# refused.
#   cmake -DMENU_ENTRY=<menu-entry> -DSTAND_IN=<stand-in program>
#         -DICON=<a picture> -DSCRATCH=<folder to empty> -P menu_entry_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/menu_entry.cmake)
file(REMOVE_RECURSE ${SCRATCH})
set(data ${SCRATCH}/data)
set(entry ${data}/applications/velunara.desktop)
set(icon ${data}/icons/hicolor/16x16/apps/velunara.png)

# A folder laid out as the tarball's: the launcher (the stand-in here, which
# says how it was started), menu-entry and the icons.
# (Through mkdir and cp: CMake's own file commands take a backslash for a
# separator.)
function(lay_out folder)
  execute_process(COMMAND mkdir -p "${folder}/menu-icons/16x16/apps" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND cp ${ICON} "${folder}/menu-icons/16x16/apps/velunara.png"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND cp ${STAND_IN} "${folder}/velunara" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND cp ${MENU_ENTRY} "${folder}/menu-entry" COMMAND_ERROR_IS_FATAL ANY)
endfunction()
function(menu_entry folder action out)
  # Through sh: env would take a folder name with "=" for a setting.
  execute_process(COMMAND sh -c "XDG_DATA_HOME=\"$0\" exec \"$1\" \"$2\""
                          ${data} "${folder}/menu-entry" ${action}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  set(${out} ${failed} PARENT_SCOPE)
  set(said "${said}" PARENT_SCOPE)
endfunction()

set(folders
  "ベルナラ インストール"
  "100% done"
  "a %f=x"
  "say \"hi\""
  "back\\slash"
  "$HOME and `date`"
  "tab\tthere"
  "brackets [x] = *")
set(other ${SCRATCH}/another)
lay_out(${other})
foreach(name IN LISTS folders)
  set(folder "${SCRATCH}/${name}")
  lay_out("${folder}")
  menu_entry("${folder}" add failed)
  if(failed OR NOT EXISTS ${entry} OR NOT EXISTS ${icon})
    message(FATAL_ERROR "menu-entry add in '${name}' wrote no entry and icon: ${said}")
  endif()
  velunara_validate_entry(${entry} "'${name}'")
  velunara_start_entry(${entry} "${folder}" ${SCRATCH} "'${name}'")

  menu_entry(${other} remove failed)
  if(NOT failed OR NOT EXISTS ${entry} OR NOT EXISTS ${icon})
    message(FATAL_ERROR "menu-entry remove in another folder took away '${name}''s entry: ${said}")
  endif()
  menu_entry("${folder}" remove failed)
  if(failed OR EXISTS ${entry} OR EXISTS ${icon})
    message(FATAL_ERROR "menu-entry remove in '${name}' left its entry or icon: ${said}")
  endif()
endforeach()

# A copy moved after `add`: its `remove` takes away the entry it made and
# its icons wherever it is now, and no other copy's entry. A copy that
# another has added over since leaves that one's.
set(first "${SCRATCH}/ベルナラ インストール")
set(moved "${SCRATCH}/moved/星見の丘 v2")
menu_entry("${first}" add failed)
execute_process(COMMAND mkdir -p "${SCRATCH}/moved" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND mv "${first}" "${moved}" COMMAND_ERROR_IS_FATAL ANY)
menu_entry(${other} remove failed)
if(NOT failed OR NOT EXISTS ${entry})
  message(FATAL_ERROR "menu-entry remove in another folder took away a moved copy's entry: ${said}")
endif()
menu_entry("${moved}" remove failed)
if(failed OR EXISTS ${entry} OR EXISTS ${icon})
  message(FATAL_ERROR "menu-entry remove in a moved folder left its entry or icon: ${said}")
endif()
menu_entry("${moved}" add failed)
menu_entry(${other} add failed)
menu_entry("${moved}" remove failed)
file(READ ${entry} held_entry)
string(FIND "${held_entry}" "\nPath=${other}\n" others)
if(NOT failed OR others EQUAL -1)
  message(FATAL_ERROR "menu-entry remove took away the entry another copy added since: ${said}")
endif()
menu_entry(${other} remove failed)
if(failed OR EXISTS ${entry})
  message(FATAL_ERROR "menu-entry remove left the entry it added: ${said}")
endif()

# A Shift_JIS name ("表示", whose second byte is a backslash) as unpacked
# from a Windows archive: no entry, and a reason.
string(ASCII 149 92 142 166 shift_jis)
set(folder "${SCRATCH}/${shift_jis}")
lay_out("${folder}")
menu_entry("${folder}" add failed)
if(NOT failed OR EXISTS ${entry} OR NOT said MATCHES "not UTF-8")
  message(FATAL_ERROR "menu-entry add in a Shift_JIS folder: ${failed} ${said}")
endif()
