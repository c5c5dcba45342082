# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE):
# the prefix the package's files are installed under on the user's machine.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_PREFIX /usr)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_INSTALL_PREFIX "${CPACK_VELUNARA_TARBALL_PREFIX}")
endif()
