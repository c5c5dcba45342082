# The code checks, each a target of its own and none part of `all`:
#   check-format   every C++ file git knows is formatted as .clang-format says
#   format         formats them so (the fix for check-format)
#   check-scripts  shellcheck finds nothing in the shell scripts
#   tidy           clang-tidy (.clang-tidy) finds nothing in our sources
#   check          all of the above but format
# scripts/test builds `check` in the Linux build and `tidy` in the Windows
# build too (clang-tidy looks at what each build compiles; the other checks
# read the same files whatever the build).

find_package(Git QUIET)
find_program(CLANG_FORMAT clang-format)
find_program(SHELLCHECK shellcheck)
find_program(CLANG_TIDY clang-tidy)
find_program(RUN_CLANG_TIDY NAMES run-clang-tidy run-clang-tidy.py)

set(check_sources ${CMAKE_COMMAND} -DGIT=${GIT_EXECUTABLE} -DSOURCE=${PROJECT_SOURCE_DIR}
    -DCLANG_FORMAT=${CLANG_FORMAT} -DSHELLCHECK=${SHELLCHECK})
set(check_script ${CMAKE_CURRENT_LIST_DIR}/CheckSources.cmake)
add_custom_target(check)

if(GIT_FOUND AND CLANG_FORMAT)
  add_custom_target(check-format COMMAND ${check_sources} -DCHECK=format -P ${check_script}
    COMMENT "Checking the formatting of every C++ file" VERBATIM)
  add_custom_target(format COMMAND ${check_sources} -DCHECK=format -DFIX=ON -P ${check_script}
    COMMENT "Formatting every C++ file" VERBATIM)
  add_dependencies(check check-format)
endif()

if(GIT_FOUND AND SHELLCHECK)
  add_custom_target(check-scripts COMMAND ${check_sources} -DCHECK=scripts -P ${check_script}
    COMMENT "Checking the shell scripts with shellcheck" VERBATIM)
  add_dependencies(check check-scripts)
endif()

# clang-tidy reads how each file is compiled from this build's compilation
# database. For a cross build it is told the target and the cross
# compiler's own include folders, which it would not find by itself, and
# skips the portable folders, which the native build checks alike.
if(CLANG_TIDY AND RUN_CLANG_TIDY AND CMAKE_EXPORT_COMPILE_COMMANDS)
  set(tidy_arguments)
  set(tidy_files "(core|forms|platform|tests|bench|demo)/")
  if(CMAKE_CROSSCOMPILING)
    list(APPEND tidy_arguments -extra-arg=--target=${VELUNARA_CROSS_TARGET})
    # All but GCC's own headers (its intrinsics): clang brings its own.
    foreach(folder IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
      if(NOT folder MATCHES "/lib/gcc/[^/]+/[^/]+/include(-fixed)?$")
        list(APPEND tidy_arguments -extra-arg=-isystem${folder})
      endif()
    endforeach()
    set(tidy_files "(?!tests/core/|tests/forms/)(platform|tests|bench)/")
  endif()
  add_custom_target(tidy
    COMMAND ${RUN_CLANG_TIDY} -quiet -p ${CMAKE_BINARY_DIR} -clang-tidy-binary ${CLANG_TIDY}
            ${tidy_arguments} "^${PROJECT_SOURCE_DIR}/${tidy_files}.*\\.cpp$"
    COMMENT "Checking our sources with clang-tidy" VERBATIM)
  add_dependencies(check tidy)
endif()
