# The driver of tools/bench/install.sh: one install through the hub's code path.
# Not a ctest entry; the script runs it against the local service.
add_executable(install_bench_driver ${CMAKE_CURRENT_LIST_DIR}/install_bench_driver.cpp)
target_link_libraries(install_bench_driver PRIVATE vantorel_install)
