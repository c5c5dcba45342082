# The launcher links GTK but not WebKit, which it loads only when the
# manual first opens: linked, it would slow every start and hold its
# memory for nothing.
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<velunara> -P links_test.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dump}")
if(NOT needed MATCHES "libgtk-3")
  message(FATAL_ERROR "GTK is not among the libraries ${PROGRAM} needs: ${needed}")
endif()
if(needed MATCHES "webkit|javascriptcore")
  message(FATAL_ERROR "${PROGRAM} links WebKit: ${needed}")
endif()
message(STATUS "${PROGRAM} needs: ${needed}")
