# Runs one check over the files git knows (cmake -P; see VelunaraChecks.cmake).
#   -DCHECK=format   clang-format over the C++ files (-DFIX=ON formats them)
#   -DCHECK=scripts  shellcheck over the shell scripts
# Fails, naming what is wrong, when the check finds anything.

cmake_minimum_required(VERSION 3.25)

# What git tracks, and new files it does not ignore, as they are now.
execute_process(COMMAND ${GIT} ls-files --cached --others --exclude-standard
  WORKING_DIRECTORY ${SOURCE} OUTPUT_VARIABLE listed OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" listed "${listed}")
list(REMOVE_DUPLICATES listed)

set(files)
foreach(file IN LISTS listed)
  if(NOT EXISTS ${SOURCE}/${file} OR IS_DIRECTORY ${SOURCE}/${file})
    continue()  # deleted, not yet committed
  elseif(CHECK STREQUAL "format")
    if(file MATCHES "\\.(cpp|h)$")
      list(APPEND files ${file})
    endif()
  else()
    # Scripts have no extension; their first line says what runs them.
    get_filename_component(name ${file} NAME)
    if(name MATCHES "\\.")
      continue()
    endif()
    file(STRINGS ${SOURCE}/${file} first LIMIT_COUNT 1)
    if(first MATCHES "^#!.*[/ ](ba)?sh$")
      list(APPEND files ${file})
    endif()
  endif()
endforeach()
if(NOT files)
  message(FATAL_ERROR "no files to check")
endif()

if(CHECK STREQUAL "format" AND FIX)
  execute_process(COMMAND ${CLANG_FORMAT} -i ${files} WORKING_DIRECTORY ${SOURCE}
    COMMAND_ERROR_IS_FATAL ANY)
elseif(CHECK STREQUAL "format")
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
    WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "some files are not formatted; `cmake --build <build folder> --target format` formats them")
  endif()
elseif(CHECK STREQUAL "scripts")
  execute_process(COMMAND ${SHELLCHECK} ${files} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "shellcheck found faults in the scripts")
  endif()
else()
  message(FATAL_ERROR "unknown check: ${CHECK}")
endif()
