# Run by cpack on its staging folder before it packs it
# (CPACK_PRE_BUILD_SCRIPTS).
set(staging ${CPACK_TEMPORARY_INSTALL_DIRECTORY})

# Modes as dpkg and tar as root give them, whatever the builder's umask:
# folders and programs 755, every other file 644. The install makes the
# folders on the way with the umask, and copies the game's files with the
# modes they have; a strict umask (077) would give the folders mode 700
# through dpkg or tar, and the launcher could be started by root alone.
file(CHMOD_RECURSE ${staging} DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
execute_process(COMMAND find ${staging} -type f -perm /111 -exec chmod 755 {} +
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find ${staging} -type f ! -perm /111 -exec chmod 644 {} +
                COMMAND_ERROR_IS_FATAL ANY)

# The .deb's changelog, which Debian asks of every package: one entry for
# this version, dated by the commit packed (SOURCE_DATE_EPOCH), compressed
# with no name or time in its header.
if(CPACK_GENERATOR STREQUAL "DEB")
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(changelog ${staging}/usr/share/doc/velunara/changelog)
  file(WRITE ${changelog} "velunara (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * The Velunara launcher ${CPACK_PACKAGE_VERSION}, with the game's install folder.

 -- ${CPACK_VELUNARA_MAINTAINER}  ${date}
")
  execute_process(COMMAND gzip -9nf ${changelog} COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD ${changelog}.gz FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
