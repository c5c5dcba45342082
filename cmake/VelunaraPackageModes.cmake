# Included by the package steps (VelunaraCPackStaging.cmake,
# VelunaraCPackFinish.cmake): modes as dpkg and tar as root give them,
# whatever the builder's umask: folders and programs 755, every other
# file 644.
function(velunara_fix_modes folder)
  file(CHMOD_RECURSE ${folder} DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  execute_process(COMMAND find ${folder} -type f -perm /111 -exec chmod 755 {} +
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find ${folder} -type f ! -perm /111 -exec chmod 644 {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()
