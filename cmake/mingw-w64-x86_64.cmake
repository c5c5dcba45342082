# Cross build for 64-bit Windows with mingw-w64 (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The target's triple, also for the tools that need telling (clang-tidy).
set(VELUNARA_CROSS_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELUNARA_CROSS_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELUNARA_CROSS_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELUNARA_CROSS_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELUNARA_CROSS_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows programs (the tests included) run through Wine on this machine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
