include(GoogleTest)

# A build that runs only some labels (the ThreadSanitizer build: "threads")
# builds only those test binaries.
set(VANTOREL_TEST_LABELS "" CACHE STRING "build only the tests with these labels (empty: all)")

# vantorel_test(<name> SOURCES ... LIBS ... [LABELS <label>] [TIMEOUT s])
# One GoogleTest binary; every test in it becomes its own ctest entry.
# One label per binary: "unit" (default), "service" (talks to the local test
# service), "threads" (also run under ThreadSanitizer), "window" (needs a
# display), "fuzz", "bench". The ordinary and AddressSanitizer runs take every
# label but fuzz, window and bench; the ThreadSanitizer run takes "threads".
function(vantorel_test name)
  cmake_parse_arguments(T "" "TIMEOUT;LABELS" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(VANTOREL_TEST_LABELS AND NOT T_LABELS IN_LIST VANTOREL_TEST_LABELS)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  # Tests carry the network library themselves: they do not sit beside it as the hub does.
  target_link_libraries(${name} PRIVATE ${T_LIBS} vantorel_net_linked vantorel_test_support GTest::gtest
                        GTest::gtest_main Threads::Threads)
  # Window tests share one display, find the hub's window by its title and
  # click at screen places: they run one at a time.
  set(T_LOCK "")
  if(T_LABELS STREQUAL "window")
    set(T_LOCK RESOURCE_LOCK display)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABELS} TIMEOUT ${T_TIMEOUT} ${T_LOCK})
endfunction()
