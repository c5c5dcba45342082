# GoogleTest, and the one helper that declares each test program.

# GoogleTest's sources, built with our own compiler and flags: a cross
# build has no GoogleTest of its own (Debian ships the sources), and a static
# Windows build wants one linked statically like the launcher. Empty: the
# GoogleTest installed for this compiler.
if(CMAKE_CROSSCOMPILING)
  set(googletest_default /usr/src/googletest)
else()
  set(googletest_default "")
endif()
set(VELUNARA_GOOGLETEST_SOURCE "${googletest_default}" CACHE PATH
    "GoogleTest's sources to build with the project; empty: the installed GoogleTest")
if(VELUNARA_GOOGLETEST_SOURCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VELUNARA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
else()
  find_package(GTest 1.12 CONFIG REQUIRED)
endif()
include(GoogleTest)

# velunara_add_test(<name> SOURCES <file>... [LIBRARIES <target>...] [OWN_MAIN]
#                   [PROPERTIES <name> <value>...])
# Builds one test program and registers its cases with CTest. The cases are
# listed when the tests run, not at build time, so a cross build needs no
# emulator to build. OWN_MAIN: the sources bring main() (to set up a
# toolkit first). PROPERTIES: CTest's properties for every case.
function(velunara_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN" "" "SOURCES;LIBRARIES;PROPERTIES")
  add_executable(${name} ${arg_SOURCES})
  if(arg_OWN_MAIN)
    set(gtest_library GTest::gtest)
  else()
    set(gtest_library GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} velunara_warnings ${gtest_library})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${CMAKE_SYSTEM_NAME} ${arg_PROPERTIES})
endfunction()
