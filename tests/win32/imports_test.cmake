# Velunara.exe needs no DLL beyond the system's own: no compiler runtime.
# It stays under a mebibyte.
# And it imports none that only the manual or a rare start needs: OLE, its
# automation library and the shell's light API library (for the start
# page's URL) are loaded when the manual first opens, the shell when a link
# or a start asks for it, and no image codec is needed at all, so none of
# them slows every start.
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<Velunara.exe> -P imports_test.cmake
cmake_minimum_required(VERSION 3.25)
set(system_dlls kernel32 user32 gdi32 comctl32 msvcrt)
set(loaded_later ole32 oleaut32 shlwapi shell32 windowscodecs)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "no imports found in ${PROGRAM}")
endif()
foreach(import ${imports})
  string(REGEX REPLACE "DLL Name: (.+)\\.(dll|DLL)$" "\\1" name "${import}")
  string(TOLOWER "${name}" name)
  if(name IN_LIST loaded_later)
    message(FATAL_ERROR "imports ${import}, which start-up does not need")
  endif()
  if(NOT name IN_LIST system_dlls)
    message(FATAL_ERROR "imports a DLL that is not the system's: ${import}")
  endif()
endforeach()
# One file a player copies anywhere: under a mebibyte, title frames and all.
file(SIZE ${PROGRAM} bytes)
if(bytes GREATER_EQUAL 1048576)
  message(FATAL_ERROR "${PROGRAM} is ${bytes} bytes, not under 1 MiB")
endif()
message(STATUS "${PROGRAM}: ${bytes} bytes; imports: ${imports}")
