# The sanitizer build needs the dynamic loader's debugging symbols.
#
# A program started through the loader ("ld.so ./velunara", as one
# end-to-end test does) hides the loader from LeakSanitizer, which then
# reports as lost what the loader keeps for the process's whole life (it
# says "Dynamic linker not found"). tests/sanitizers/lsan-toolkit.supp lists
# that one allocation by the loader's function that makes it, a name only the
# loader's separate debugging symbols give (Debian: libc6-dbg, installed by
# scripts/install-deps). Without them the entry matches nothing and that test
# fails on a leak that is not ours: better said here, once, than there.
set(loader /lib64/ld-linux-x86-64.so.2)
if(EXISTS ${loader} AND CMAKE_READELF)
  execute_process(COMMAND ${CMAKE_READELF} -n ${loader} OUTPUT_VARIABLE notes ERROR_QUIET)
  if(notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    set(symbols /usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
    if(NOT EXISTS ${symbols})
      message(FATAL_ERROR
        "The sanitizer build needs the dynamic loader's debugging symbols (${symbols}), "
        "which LeakSanitizer's suppressions name the loader's functions by: install libc6-dbg "
        "(scripts/install-deps does).")
    endif()
  endif()
endif()
