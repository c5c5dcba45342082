# The version is set once, by project() in CMakeLists.txt: the packages
# take it as it is, and the Windows version record is written from it. The
# copyright is written once too, in LICENSE, and read from there.

# velunara_version_text(<version> <out>): the version as the record's texts
# write it, the way the game's own versions are written: the major version,
# a point and the minor version in two digits ("1.00", "1.05", "2.10"),
# then a point and the patch level when there is one ("1.00.3").
function(velunara_version_text version out)
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)(\\.([0-9]+))?" parts "${version}")
  if(NOT parts)
    message(FATAL_ERROR "not a version: ${version}")
  endif()
  set(text ${CMAKE_MATCH_1}.)
  if(CMAKE_MATCH_2 LESS 10)
    string(APPEND text 0)
  endif()
  string(APPEND text ${CMAKE_MATCH_2})
  if(CMAKE_MATCH_4 GREATER 0)
    string(APPEND text .${CMAKE_MATCH_4})
  endif()
  set(${out} ${text} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  return()  # included by a test for the function alone
endif()

velunara_version_text(${PROJECT_VERSION} VELUNARA_VERSION_TEXT)

# The licence's copyright line, "Copyright (c) <years> <holder>".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright_line ENCODING UTF-8 REGEX "^Copyright \\(c\\) ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" VELUNARA_COPYRIGHT "${copyright_line}")
string(REGEX REPLACE "^[0-9, -]+ " "" VELUNARA_COPYRIGHT_HOLDER "${VELUNARA_COPYRIGHT}")
