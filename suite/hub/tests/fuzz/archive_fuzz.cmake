# The archive unpacker's fuzz target (included from this folder's CMakeLists).
add_executable(archive_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_archive.cpp
  ${PROJECT_SOURCE_DIR}/suite/hub/install/archive.cpp)
target_include_directories(archive_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/suite/hub)
target_compile_options(archive_fuzz PRIVATE ${_fuzz_flags})
target_link_options(archive_fuzz PRIVATE ${_fuzz_flags})
target_link_libraries(archive_fuzz PRIVATE vantorel_platform vantorel_records PkgConfig::LIBZIP)

set(_archive_corpus ${CMAKE_CURRENT_BINARY_DIR}/archive-corpus)
file(MAKE_DIRECTORY ${_archive_corpus})
add_test(NAME archive_fuzz
  COMMAND archive_fuzz -max_total_time=${VANTOREL_FUZZ_SECONDS} -rss_limit_mb=2048 -max_len=16384
          -timeout=30 -print_final_stats=1 -dict=${CMAKE_CURRENT_LIST_DIR}/archive.dict ${_archive_corpus} ${CMAKE_CURRENT_LIST_DIR}/archive-seeds)
set_tests_properties(archive_fuzz PROPERTIES
  LABELS fuzz
  TIMEOUT 300
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
