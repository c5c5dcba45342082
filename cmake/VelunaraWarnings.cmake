# One place for the compiler warnings every target of ours builds with.
# Whether they count as errors is the preset's choice (CMAKE_COMPILE_WARNING_AS_ERROR).
add_library(velunara_warnings INTERFACE)
target_compile_options(velunara_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
