# Flags every release build gets, beside the warnings.
#
# Reproducible: the same sources give the same bytes in any folder. Paths
# that reach the programs (__FILE__ in GLib's warning macros, the generated
# sources' names) are written relative to the source and build folders, and
# the Windows link writes no time stamp into the executable's header.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# Hardened, as Debian builds its packages: stack protection, checked string
# and memory functions (which need the optimiser, so not in a Debug build),
# and every symbol bound at start so the relocations can be read-only. The
# sanitizer build checks these faults its own way.
if(NOT WIN32 AND NOT VELUNARA_SANITIZE)
  add_compile_options(-fstack-protector-strong)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
