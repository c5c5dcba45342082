# What the package tests vary to pack again as another builder would.

# velunara_other_builders_folder(<variable> <name>): a new, empty folder on
# tmpfs where /dev/shm is one (its blocks and its order of a folder's
# files differ from a disk's), else <variable>'s value as given.
function(velunara_other_builders_folder variable name)
  execute_process(COMMAND stat -f -c %T /dev/shm OUTPUT_VARIABLE file_system ERROR_QUIET)
  if(file_system MATCHES "tmpfs")
    execute_process(COMMAND mktemp -d /dev/shm/${name}.XXXXXX
                    OUTPUT_VARIABLE folder OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${variable} ${folder} PARENT_SCOPE)
  endif()
endfunction()

# velunara_other_builders_locale(<variable>): a Japanese UTF-8 locale where
# the system has one, else C.UTF-8.
function(velunara_other_builders_locale variable)
  execute_process(COMMAND locale -a OUTPUT_VARIABLE locales)
  set(locale C.UTF-8)
  if(locales MATCHES "ja_JP.utf8")
    set(locale ja_JP.UTF-8)
  endif()
  set(${variable} ${locale} PARENT_SCOPE)
endfunction()
