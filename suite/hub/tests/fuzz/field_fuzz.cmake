# The text fields' fuzz target (included from this folder's CMakeLists): the
# sign-in form in headless frames. The kit and the screens come instrumented
# from the fuzz build's own flags; ImGui is Debian's, with its assertions on.
add_executable(field_fuzz ${CMAKE_CURRENT_LIST_DIR}/field_fuzz.cpp)
target_compile_options(field_fuzz PRIVATE ${_fuzz_flags})
target_link_options(field_fuzz PRIVATE ${_fuzz_flags})
target_link_libraries(field_fuzz PRIVATE vantorel_ui_harness)

set(_field_corpus ${CMAKE_CURRENT_BINARY_DIR}/field-corpus)
file(MAKE_DIRECTORY ${_field_corpus})
add_test(NAME field_fuzz
  COMMAND field_fuzz -max_total_time=${VANTOREL_FUZZ_SECONDS} -rss_limit_mb=2048 -max_len=512
          -timeout=30 -print_final_stats=1 ${_field_corpus} ${CMAKE_CURRENT_LIST_DIR}/field-seeds)
set_tests_properties(field_fuzz PROPERTIES
  LABELS fuzz
  TIMEOUT 300
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
