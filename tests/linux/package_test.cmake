# The release packages, made as `--target package` makes them and read
# back: the .deb installs the whole install folder (the launcher beside the
# game's files) under /usr/lib/games/velunara, with a menu entry that starts
# it there, the icons, the metainfo, a machine-readable copyright file and a
# changelog, and lintian finds nothing to say; the tarball is one folder
# that runs where it is unpacked: the same install folder with the licence,
# a read-me, menu-entry and the icons it adds. Made twice by two builders
# that differ in umask, time zone, locale and the staging folder's file
# system, they are the same bytes. They are left unpacked in
# <SCRATCH>/deb-root and <SCRATCH>/tarball-root, where the unpacked-package
# tests start them.
#   cmake -DCPACK=<cpack> -DBUILD=<build folder> -DSOURCE=<source folder>
#         -DSCRATCH=<folder to empty> -DVERSION=<the game's version>
#         -DLAUNCHER_VERSION=<x.y.z> -DPACKAGE=<package name>
#         -DMETAINFO=<metainfo file name> -DPROCESSOR=<x86_64...>
#         -DINSTALL_FOLDER=<under /usr> -DGAME=<the game's folder>
#         -DASSETS=<assets/> -DLICENSE=<LICENSE> -DMENU_ENTRY=<menu-entry>
#         -P package_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/menu_entry.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/held_files.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../other_builder.cmake)
file(REMOVE_RECURSE ${SCRATCH})

# Made under a builder's umask, time zone and locale: a strict umask (077)
# first, in UTC and the C locale, staged on this disk.
function(make_packages into umask zone locale)
  execute_process(COMMAND sh -c "umask $0 && exec env TZ=$1 LC_ALL=$2 \"$3\" --config \"$4\" -B \"$5\""
                          ${umask} ${zone} ${locale} ${CPACK} ${BUILD}/CPackConfig.cmake ${into}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "cpack failed:\n${log}")
  endif()
endfunction()
make_packages(${SCRATCH} 077 UTC C)

execute_process(COMMAND dpkg --print-architecture
                OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(deb_name ${PACKAGE}_${VERSION}_${architecture}.deb)
set(tarball_folder ${PACKAGE}-${VERSION}-linux-${PROCESSOR})
set(tarball_name ${tarball_folder}.tar.gz)
file(GLOB packages LIST_DIRECTORIES false RELATIVE ${SCRATCH} ${SCRATCH}/*)
list(SORT packages)
if(NOT packages STREQUAL "${tarball_name};${deb_name}")
  message(FATAL_ERROR "expected ${deb_name} and ${tarball_name}, made: ${packages}")
endif()
set(deb ${SCRATCH}/${deb_name})
set(tarball ${SCRATCH}/${tarball_name})

# Packed again by another builder: the usual umask, Tokyo's time zone, a
# Japanese locale and the staging folder on tmpfs, where there is one (its
# blocks and its order of a folder's files differ from a disk's). The same
# bytes, since every date in them is the last commit's and the package step
# sets what it depends on. (Outside a git checkout they carry the packing
# time.)
execute_process(COMMAND git -C ${SOURCE} log -1 --format=%ct RESULT_VARIABLE no_git
                OUTPUT_QUIET ERROR_QUIET)
if(NOT no_git)
  set(again ${SCRATCH}/again)
  velunara_other_builders_folder(again velunara-package-test)
  velunara_other_builders_locale(locale)
  make_packages(${again} 022 Asia/Tokyo ${locale})
  foreach(package ${packages})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${package}
                            ${again}/${package} RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "${package} packed again (umask 022, Asia/Tokyo, ${locale}, in ${again}) "
              "gives other bytes than in umask 077, UTC and C, in ${SCRATCH}")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${again})
endif()

# What the install folder holds in both: the launcher and the game's files.
file(GLOB_RECURSE game_files LIST_DIRECTORIES false RELATIVE ${GAME} ${GAME}/*)
set(folder_files velunara ${game_files})
# The programs among them, which must be executable.
set(programs velunara)
foreach(file ${game_files})
  execute_process(COMMAND test -x ${GAME}/${file} RESULT_VARIABLE not_executable)
  if(NOT not_executable)
    list(APPEND programs ${file})
  endif()
endforeach()

# Every entry owned by root, with the mode dpkg or tar as root gives it:
# folders and programs 755, the rest 644. `prefix`: the entries' names
# before the install folder's.
function(check_listing listing what prefix)
  string(REGEX MATCHALL "[^\n]+" entries "${listing}")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^(drwxr-xr-x root/root .*/|-rwxr-xr-x root/root .*[^/]|-rw-r--r-- root/root .*[^/])$")
      message(FATAL_ERROR "the ${what} holds an entry with the wrong mode or owner: ${entry}")
    endif()
  endforeach()
  foreach(program ${programs} ${ARGN})
    if(NOT listing MATCHES "\n-rwxr-xr-x root/root [^\n]* ${prefix}${program}\n")
      message(FATAL_ERROR "the ${what}'s ${program} is not executable:\n${listing}")
    endif()
  endforeach()
endfunction()


# --- The .deb.
set(root ${SCRATCH}/deb-root)
file(MAKE_DIRECTORY ${root})
execute_process(COMMAND dpkg-deb -x ${deb} ${root} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg-deb --contents ${deb} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
set(folder /usr/${INSTALL_FOLDER})
check_listing("\n${listing}" .deb ".${folder}/")
set(entry usr/share/applications/${PACKAGE}.desktop)
set(metainfo usr/share/metainfo/${METAINFO})
set(doc usr/share/doc/${PACKAGE})
velunara_icon_files(usr/share/icons/hicolor ${ASSETS} icons)
set(expected ${entry} ${metainfo} ${doc}/copyright ${doc}/changelog.gz
             usr/share/lintian/overrides/${PACKAGE} ${icons})
foreach(file ${folder_files})
  list(APPEND expected .${folder}/${file})
endforeach()
list(TRANSFORM expected REPLACE "^\\./" "")
velunara_check_held(${root} "${expected}" .deb)
velunara_check_game_copied(${GAME} ${root}${folder} .deb)
velunara_check_icons(${root}/usr/share/icons/hicolor ${ASSETS} .deb)

# Its menu entry is the one menu-entry writes for the install folder.
velunara_validate_entry(${root}/${entry} .deb)
execute_process(COMMAND ${MENU_ENTRY} print ${folder} OUTPUT_VARIABLE written COMMAND_ERROR_IS_FATAL ANY)
file(READ ${root}/${entry} held_entry)
if(NOT held_entry STREQUAL written)
  message(FATAL_ERROR "the .deb's entry is not the one for ${folder}:\n${held_entry}")
endif()
execute_process(COMMAND appstreamcli validate --no-net ${root}/${metainfo}
                RESULT_VARIABLE invalid OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(invalid)
  message(FATAL_ERROR "appstreamcli validate on the .deb's metainfo: ${said}")
endif()

# The copyright file in Debian's machine-readable format, the licence's
# every line in its License paragraph; the changelog, compressed, for this
# version.
file(READ ${root}/${doc}/copyright copyright)
file(STRINGS ${LICENSE} licence_lines ENCODING UTF-8 REGEX ".")
if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
   OR NOT copyright MATCHES "\nFiles: \\*\nCopyright: [^\n]*Velunara開発チーム\nLicense: Expat\n")
  message(FATAL_ERROR "the .deb's copyright file is not in the machine-readable format:\n${copyright}")
endif()
foreach(line IN LISTS licence_lines)
  string(FIND "${copyright}" "\n ${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the .deb's copyright file lacks the licence's line: ${line}")
  endif()
endforeach()
execute_process(COMMAND gzip -dc ${root}/${doc}/changelog.gz OUTPUT_VARIABLE changelog
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT changelog MATCHES "^${PACKAGE} \\(${VERSION}\\) unstable; urgency=medium\n")
  message(FATAL_ERROR "the .deb's changelog is not for ${VERSION}:\n${changelog}")
endif()

# lintian, with every check there is: nothing to say but what the package's
# overrides explain.
execute_process(COMMAND lintian --pedantic ${deb}
                RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE complaints)
string(REGEX REPLACE "[^\n]*running with root privileges is not recommended![^\n]*\n?" ""
       complaints "${complaints}")
if(failed OR NOT said STREQUAL "" OR NOT complaints STREQUAL "")
  message(FATAL_ERROR "lintian --pedantic on the .deb:\n${said}${complaints}")
endif()

# The control data: dpkg reads it, and each field says the right thing.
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
  "Package=^${PACKAGE}$"
  "Version=^${VERSION}$"
  "Architecture=^${architecture}$"
  "Section=^games$"
  "Priority=^optional$"
  "Maintainer=^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$"
  "Installed-Size=^[1-9][0-9]*$"
  "Depends=(^|, )libgtk-3-0( |,|$)"
  "Depends=(^|, )libwebkit2gtk-4.1-0( |,|$)"
  "Depends=(^|, )coreutils \\(>= 8\\.24\\)(,|$)"
  "Depends=(^|, )libc6( |,|$)"
  "Description=^[a-z][^\n]+\n [^\n]+")
foreach(row IN LISTS fields)
  # Split at the first "=": a pattern may hold more.
  string(FIND "${row}" "=" at)
  string(SUBSTRING "${row}" 0 ${at} name)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${row}" ${at} -1 pattern)
  deb_field(${name} value)
  if(NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "the .deb's ${name} does not match ${pattern}: '${value}'")
  endif()
endforeach()

# Installed-Size as dpkg-gencontrol counts it from the files: each file and
# link its size in KiB rounded up, each folder one.
execute_process(COMMAND find ${SCRATCH}/deb-root -printf "%y %s\n"
                OUTPUT_VARIABLE entries COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" entries "${entries}")
set(size 0)
foreach(entry IN LISTS entries)
  if(entry MATCHES "^[fl] ([0-9]+)$")
    math(EXPR size "${size} + (${CMAKE_MATCH_1} + 1023) / 1024")
  else()
    math(EXPR size "${size} + 1")
  endif()
endforeach()
deb_field(Installed-Size installed_size)
if(NOT installed_size EQUAL size)
  message(FATAL_ERROR "the .deb's Installed-Size is ${installed_size}, its files make ${size}")
endif()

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

# --- The tarball: one folder, the install folder with the licence, the
# read-me, menu-entry and the icons it adds.
set(root ${SCRATCH}/tarball-root)
file(MAKE_DIRECTORY ${root})
execute_process(COMMAND tar -xzf ${tarball} -C ${root} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND tar -tvzf ${tarball} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
check_listing("\n${listing}" tarball "${tarball_folder}/" menu-entry)
velunara_icon_files(menu-icons ${ASSETS} icons)
set(expected ${folder_files} LICENSE-launcher.txt README-launcher.txt menu-entry ${icons})
list(TRANSFORM expected PREPEND ${tarball_folder}/)
velunara_check_held(${root} "${expected}" tarball)
set(folder ${root}/${tarball_folder})
velunara_check_game_copied(${GAME} ${folder} tarball)
velunara_check_icons(${folder}/menu-icons ${ASSETS} tarball)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${folder}/LICENSE-launcher.txt ${LICENSE}
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the tarball's LICENSE-launcher.txt is not the licence")
endif()
file(READ ${folder}/README-launcher.txt readme)
string(FIND "${readme}" "version ${LAUNCHER_VERSION} (Linux)\n" stated_version)
if(stated_version EQUAL -1 OR readme MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "README-launcher.txt does not state version ${LAUNCHER_VERSION}:\n${readme}")
endif()

foreach(package ${packages})
  file(SIZE ${SCRATCH}/${package} bytes)
  message(STATUS "${package}: ${bytes} bytes")
endforeach()
message(STATUS "Depends: ${depends}")
