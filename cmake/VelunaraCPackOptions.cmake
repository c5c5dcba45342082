# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).

# Every date a package writes (its members' times, the archives' headers,
# the .deb's changelog) is the last commit's, unless SOURCE_DATE_EPOCH is
# set already: the same sources give the same bytes whenever and wherever
# they are packed. Outside a git checkout the dates are the packing time's.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_VELUNARA_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()
endif()

# Every time a package writes in UTC: a zip's entries carry local times,
# which would otherwise follow the builder's time zone.
set(ENV{TZ} UTC0)

# What each package holds, from the install's components, under the prefix
# it has on the user's machine.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_PREFIX /usr)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      ${CPACK_VELUNARA_BUILD_DIR} Velunara Folder /
      ${CPACK_VELUNARA_BUILD_DIR} Velunara Desktop /
      ${CPACK_VELUNARA_BUILD_DIR} Velunara Debian /)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  # One folder, named as the tarball is, that runs where it is unpacked.
  set(CPACK_INSTALL_PREFIX /)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_INSTALL_CMAKE_PROJECTS ${CPACK_VELUNARA_BUILD_DIR} Velunara Portable /)
endif()
