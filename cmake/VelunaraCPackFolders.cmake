# Run by cpack on its staging folder before it packs it
# (CPACK_PRE_BUILD_SCRIPTS). The install makes the folders on the way with
# the builder's umask, even with CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
# set; a strict one (077) would give /usr/lib/velunara and its like mode 700
# through dpkg or tar, and the launcher could be started by root alone.
file(CHMOD_RECURSE ${CPACK_TEMPORARY_INSTALL_DIRECTORY} DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
