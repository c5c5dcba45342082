# The sanitizers' settings in a sanitizer build (VELUNARA_SANITIZE), read
# by CTest before it runs any test: every test, and every program a test
# starts, inherits them. Settings already in the environment come last, so
# they win.
#
# Stacks are unwound fully, so a suppression can name a toolkit function.
set(ENV{ASAN_OPTIONS} "fast_unwind_on_malloc=0:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:$ENV{ASAN_OPTIONS}")
set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-toolkit.supp:print_suppressions=0:$ENV{LSAN_OPTIONS}")
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:$ENV{UBSAN_OPTIONS}")
