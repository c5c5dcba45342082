# What the install and package tests ask of a folder they unpacked or
# installed into.

# Fails unless `root` holds exactly `expected` (names relative to `root`).
function(velunara_check_held root expected what)
  file(GLOB_RECURSE held LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  list(SORT held)
  list(SORT expected)
  if(NOT held STREQUAL expected)
    message(FATAL_ERROR "the ${what} holds ${held}\n  instead of ${expected}")
  endif()
endfunction()

# Fails unless each of the game's files in `folder` has the game's bytes.
function(velunara_check_game_copied game folder what)
  file(GLOB_RECURSE game_files LIST_DIRECTORIES false RELATIVE ${game} ${game}/*)
  foreach(file ${game_files})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${game}/${file} ${folder}/${file}
                    RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "the ${what}'s ${file} is not the game's")
    endif()
  endforeach()
endfunction()
