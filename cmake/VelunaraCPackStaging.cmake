# Run by cpack on its staging folder before it packs it
# (CPACK_PRE_BUILD_SCRIPTS).
set(staging ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(package ${CPACK_VELUNARA_PACKAGE})

# The install makes the folders on the way with the umask, and copies the
# game's files with the modes they have; a strict umask (077) would give
# the folders mode 700 through dpkg or tar, and the launcher could be
# started by root alone. (cmake/VelunaraCPackFinish.cmake sets them again
# on what it repacks.)
include(${CMAKE_CURRENT_LIST_DIR}/VelunaraPackageModes.cmake)
velunara_fix_modes(${staging})

# cpack reads file names through the locale's character set: in one that is
# no UTF-8 (LC_ALL=C) it cannot read a name that is no ASCII, such as a
# Japanese game's, and fails with "Can't lstat". Said plainly here instead.
# (The release presets build with LC_ALL=C.UTF-8.)
foreach(variable LC_ALL LC_CTYPE LANG)
  if(NOT "$ENV{${variable}}" STREQUAL "")
    set(locale "$ENV{${variable}}")
    break()
  endif()
endforeach()
string(TOLOWER "${locale}" locale)
if(NOT locale MATCHES "utf-?8")
  file(GLOB_RECURSE names LIST_DIRECTORIES true RELATIVE ${staging} ${staging}/*)
  foreach(name IN LISTS names)
    if(name MATCHES "[^ -~]")
      message(FATAL_ERROR "The package holds a name that is no ASCII (${name}), which cpack "
              "reads only in a UTF-8 locale; this one is '${locale}'. Pack with LC_ALL=C.UTF-8 "
              "(as the release presets do).")
    endif()
  endforeach()
endif()

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# The .deb's changelog, which Debian asks of every package: one entry for
# this version of the game, dated by the commit packed (SOURCE_DATE_EPOCH),
# compressed with no name or time in its header.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog ${staging}/usr/share/doc/${package}/changelog)
file(WRITE ${changelog} "${package} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * ${CPACK_VELUNARA_GAME_NAME} ${CPACK_PACKAGE_VERSION}, with the Velunara launcher ${CPACK_VELUNARA_LAUNCHER_VERSION}.

 -- ${CPACK_VELUNARA_MAINTAINER}  ${date}
")
execute_process(COMMAND gzip -9nf ${changelog} COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD ${changelog}.gz FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# lintian's overrides for the files this package holds, each named, so that
# every override holds:
#  - hardening-no-fortify-functions, for each program or library of the
#    install folder that calls a function lintian knows a checked variant
#    of, but no checked one: built without fortification (the game's), or
#    with no call whose object's size the compiler knows (the stand-in's).
#  - image-file-in-usr-lib, for each picture of the install folder (the
#    manual's): the manual shows only what lies in the install folder.
#  - extra-license-file, for each licence of the game's in its folder: the
#    game's terms, where the game and its players look for them.
# lintian reads a name that is no ASCII otherwise than it is written, so
# such a name's other characters are written "*".
set(folder ${CPACK_VELUNARA_DEB_FOLDER})
set(overrides ${staging}/usr/share/lintian/overrides/${package})
set(lintian_functions /usr/share/lintian/data/binaries/hardened-functions)
if(EXISTS ${lintian_functions})
  file(STRINGS ${lintian_functions} checked REGEX "^[a-z_0-9]+$")
else()
  # The C library's own list: every function it has a checked variant of.
  execute_process(COMMAND sh -c "nm -D --defined-only \"$(gcc -print-file-name=libc.so.6)\""
                  OUTPUT_VARIABLE libc ERROR_QUIET)
  string(REGEX MATCHALL "__[a-z_0-9]+_chk" checked "${libc}")
  list(TRANSFORM checked REPLACE "^__(.*)_chk$" "\\1")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${staging} ${staging}/${folder}/*)
list(SORT files)
set(lines)
foreach(file IN LISTS files)
  if(IS_SYMLINK ${staging}/${file})
    continue()
  endif()
  string(REGEX REPLACE "[^ -~]+|\\[|\\]" "*" pointer "${file}")
  if(file MATCHES "^usr/lib/.*\\.(bmp|gif|jpe?g|png|tiff|x[pb]m)$")
    list(APPEND lines "${package}: image-file-in-usr-lib [${pointer}]")
  endif()
  file(READ ${staging}/${file} magic LIMIT 4 HEX)
  get_filename_component(name ${file} NAME)
  string(TOLOWER "${name}" name)
  if(name MATCHES "^(copying|licen[cs]e|l?gpl|bsd|artistic)[v0-9._-]*(\\..*)?$"
     AND NOT name MATCHES "\\.(el|[ch]|cc|p[ylmc]|[hu]i|p_hi|html|php|rb|xpm|png|jpe?g|gif|svg|dtd|mk|lisp|yml|rs|ogg|xbm)$"
     AND NOT magic STREQUAL 7f454c46)
    execute_process(COMMAND test -x ${staging}/${file} RESULT_VARIABLE not_executable)
    if(not_executable)
      list(APPEND lines "${package}: extra-license-file [${pointer}]")
    endif()
  endif()
  if(NOT magic STREQUAL 7f454c46)
    continue()
  endif()
  execute_process(COMMAND nm -D --undefined-only ${staging}/${file}
                  OUTPUT_VARIABLE symbols ERROR_QUIET)
  string(REGEX MATCHALL "[^ \n@]+(@[^\n]*)?\n" names "${symbols}")
  list(TRANSFORM names REPLACE "@.*|\n" "")
  set(hardened FALSE)
  set(unhardened FALSE)
  foreach(name IN LISTS names)
    if(name MATCHES "^__(.+)_chk$" AND CMAKE_MATCH_1 IN_LIST checked)
      set(hardened TRUE)
    elseif(name IN_LIST checked)
      set(unhardened TRUE)
    endif()
  endforeach()
  if(unhardened AND NOT hardened)
    list(APPEND lines "${package}: hardening-no-fortify-functions [${pointer}]")
  endif()
endforeach()
if(lines)
  list(JOIN lines "\n" lines)
  file(APPEND ${overrides} "# Written by the package step for the files it holds (see\n"
                           "# cmake/VelunaraCPackStaging.cmake).\n${lines}\n")
endif()
