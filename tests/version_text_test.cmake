# The version record's text from the project's version, as the game writes
# its versions: the minor version in two digits, a patch level only when
# there is one.
#   cmake -P version_text_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/VelunaraVersion.cmake)
foreach(case "1.0.0=1.00" "1.5.0=1.05" "1.10.0=1.10" "2.12=2.12" "10.0.0=10.00" "1.0.3=1.00.3"
             "1.2.30.4=1.02.30")
  string(REPLACE "=" ";" case "${case}")
  list(GET case 0 version)
  list(GET case 1 expected)
  velunara_version_text(${version} text)
  if(NOT text STREQUAL expected)
    message(FATAL_ERROR "version ${version} gives the text ${text}, not ${expected}")
  endif()
endforeach()
