# The release packages hold what cmake --install installs, under the prefix
# each is for: the .deb under /usr, the .tar.gz under the configured install
# prefix, laid out from the root. The menu entry of each starts the launcher
# that package installs, and the .deb says what it needs.
#   cmake -DCPACK=<cpack> -DBUILD=<build folder> -DSCRATCH=<folder to empty>
#         -DVERSION=<x.y.z> -DPROCESSOR=<x86_64...> -DTARBALL_PREFIX=<prefix>
#         -DINSTALL_FOLDER=<the launcher's folder> -DASSETS=<assets/>
#         -P package_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)
file(REMOVE_RECURSE ${SCRATCH})
# Made under a builder's strict umask, which must not reach the packages.
execute_process(COMMAND sh -c "umask 077 && exec \"$0\" \"$@\""
                        ${CPACK} --config ${BUILD}/CPackConfig.cmake -B ${SCRATCH}
                RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(failed)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()

execute_process(COMMAND dpkg --print-architecture
                OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(deb_name velunara_${VERSION}_${architecture}.deb)
set(tarball_name velunara-${VERSION}-linux-${PROCESSOR}.tar.gz)
file(GLOB packages LIST_DIRECTORIES false RELATIVE ${SCRATCH} ${SCRATCH}/*)
list(SORT packages)
if(NOT packages STREQUAL "${tarball_name};${deb_name}")
  message(FATAL_ERROR "expected ${deb_name} and ${tarball_name}, made: ${packages}")
endif()

# Both packages unpacked: exactly the installed files (the launcher, its
# menu entry and its icons), under the package's prefix; an executable
# launcher; an entry that starts it; the icons from assets/.
foreach(kind deb tarball)
  set(root ${SCRATCH}/${kind}-root)
  file(MAKE_DIRECTORY ${root})
  if(kind STREQUAL deb)
    set(prefix /usr)
    set(list_command dpkg-deb --contents ${SCRATCH}/${deb_name})
    execute_process(COMMAND dpkg-deb -x ${SCRATCH}/${deb_name} ${root} COMMAND_ERROR_IS_FATAL ANY)
  else()
    set(prefix ${TARBALL_PREFIX})
    set(list_command tar -tvzf ${SCRATCH}/${tarball_name})
    execute_process(COMMAND tar -xzf ${SCRATCH}/${tarball_name} -C ${root} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  # What dpkg or tar as root would give each entry: folders and the launcher
  # 755, the rest 644.
  execute_process(COMMAND ${list_command} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]+" entries "${listing}")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^(drwxr-xr-x .*/|-rwxr-xr-x .*/velunara|-rw-r--r-- .*[^/])$")
      message(FATAL_ERROR "the ${kind} holds an entry with the wrong mode: ${entry}")
    endif()
  endforeach()
  if(IS_ABSOLUTE "${INSTALL_FOLDER}")
    set(launcher ${INSTALL_FOLDER}/velunara)
  else()
    set(launcher ${prefix}/${INSTALL_FOLDER}/velunara)
  endif()
  set(entry ${prefix}/share/applications/velunara.desktop)
  velunara_icon_files(${prefix} icons)

  set(expected ${launcher} ${entry} ${icons})
  list(TRANSFORM expected REPLACE "^/" "")
  list(SORT expected)
  file(GLOB_RECURSE held LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  list(SORT held)
  if(NOT held STREQUAL expected)
    message(FATAL_ERROR "the ${kind} holds ${held}\n  instead of ${expected}")
  endif()

  execute_process(COMMAND test -x ${root}${launcher} RESULT_VARIABLE not_executable)
  if(not_executable)
    message(FATAL_ERROR "the ${kind}'s launcher is not executable: ${launcher}")
  endif()
  execute_process(COMMAND desktop-file-validate ${root}${entry}
                  RESULT_VARIABLE invalid OUTPUT_VARIABLE complaints ERROR_VARIABLE complaints)
  if(invalid OR NOT complaints STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate on the ${kind}'s entry: ${complaints}")
  endif()
  file(STRINGS ${root}${entry} exec REGEX "^Exec=")
  if(NOT exec STREQUAL "Exec=\"${launcher}\"")
    message(FATAL_ERROR "the ${kind}'s entry does not start ${launcher}: ${exec}")
  endif()
  file(STRINGS ${root}${entry} start_in REGEX "^Path=")
  get_filename_component(launcher_folder "${launcher}" DIRECTORY)
  if(NOT start_in STREQUAL "Path=${launcher_folder}")
    message(FATAL_ERROR "the ${kind}'s entry does not start in ${launcher_folder}: ${start_in}")
  endif()
  velunara_check_icons(${root} ${prefix} ${ASSETS} ${kind})
endforeach()

# The .deb's control data: dpkg reads it, and each field says the right thing.
set(deb ${SCRATCH}/${deb_name})
execute_process(COMMAND dpkg-deb --info ${deb}
                OUTPUT_VARIABLE info ERROR_VARIABLE info RESULT_VARIABLE unreadable)
if(unreadable OR NOT info MATCHES " control *\n" OR NOT info MATCHES " md5sums *\n")
  message(FATAL_ERROR "dpkg-deb --info on the .deb:\n${info}")
endif()
function(deb_field name out)
  execute_process(COMMAND dpkg-deb --field ${deb} ${name}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
# field=pattern its value must match
set(fields
  "Package=^velunara$"
  "Version=^${VERSION}$"
  "Architecture=^${architecture}$"
  "Section=^games$"
  "Priority=^optional$"
  "Maintainer=^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$"
  "Installed-Size=^[1-9][0-9]*$"
  "Depends=(^|, )libgtk-3-0( |,|$)"
  "Depends=(^|, )libwebkit2gtk-4.1-0( |,|$)"
  "Depends=(^|, )libc6( |,|$)"
  "Description=^[a-z][^\n]+\n [^\n]+")
foreach(row IN LISTS fields)
  string(REGEX REPLACE "=.*" "" name "${row}")
  string(REGEX REPLACE "^[^=]*=" "" pattern "${row}")
  deb_field(${name} value)
  if(NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "the .deb's ${name} does not match ${pattern}: '${value}'")
  endif()
endforeach()

# Every package the .deb depends on exists: dpkg knows it on this machine,
# where the launcher was built and linked.
deb_field(Depends depends)
string(REGEX REPLACE " *\\([^)]*\\)" "" names "${depends}")
string(REGEX REPLACE " *[,|] *" ";" names "${names}")
execute_process(COMMAND dpkg-query -W -f=\${Status}\\n ${names}
                OUTPUT_VARIABLE states RESULT_VARIABLE unknown ERROR_VARIABLE unknown_names)
if(unknown OR states MATCHES "not-installed")
  message(FATAL_ERROR "the .deb depends on packages not installed here: ${unknown_names}\n${depends}")
endif()

foreach(package ${packages})
  file(SIZE ${SCRATCH}/${package} bytes)
  message(STATUS "${package}: ${bytes} bytes")
endforeach()
message(STATUS "Depends: ${depends}")
