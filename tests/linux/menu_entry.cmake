# Checks of a menu entry the install, the packages or menu-entry wrote.
# Included by their tests.

# Fails unless desktop-file-validate finds nothing to say of `entry`, and it
# has the keywords software centres and menus search by.
function(velunara_validate_entry entry what)
  execute_process(COMMAND desktop-file-validate ${entry}
                  RESULT_VARIABLE invalid OUTPUT_VARIABLE complaints ERROR_VARIABLE complaints)
  if(invalid OR NOT complaints STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate on the ${what}'s entry: ${complaints}")
  endif()
  file(STRINGS ${entry} keywords ENCODING UTF-8 REGEX "^Keywords(\\[ja\\])?=.")
  list(LENGTH keywords count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "the ${what}'s entry lacks its keywords: ${keywords}")
  endif()
endfunction()

# Starts `entry` as a desktop does (GIO, as GNOME and most desktops start
# their menus' programs) and fails unless the program in `folder` that it
# names, which the caller has made the stand-in, starts in that folder.
# `scratch`: a folder for the stand-in's record.
function(velunara_start_entry entry folder scratch what)
  set(record ${scratch}/started.txt)
  file(REMOVE ${record})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env VELUNARA_STAND_IN_RECORD=${record}
                          gio launch ${entry}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed)
    message(FATAL_ERROR "the ${what}'s entry starts nothing: ${said}")
  endif()
  # The stand-in writes its record's last line last.
  foreach(attempt RANGE 100)
    if(EXISTS ${record})
      file(READ ${record} started)
      if(started MATCHES "\narguments=")
        break()
      endif()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
  endforeach()
  if(NOT DEFINED started)
    message(FATAL_ERROR "the ${what}'s entry started nothing that ran: ${said}")
  endif()
  foreach(expected "program=${folder}/velunara\n" "cwd=${folder}\n")
    string(FIND "${started}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the ${what}'s entry did not start its launcher in its folder: "
                          "expected ${expected}in\n${started}")
    endif()
  endforeach()
endfunction()
