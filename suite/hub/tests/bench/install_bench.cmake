# The driver of tools/bench/install.sh: one install through the hub's code path.
# Not a ctest entry; the script runs it against the local service.
add_executable(install_bench_driver ${CMAKE_CURRENT_LIST_DIR}/install_bench_driver.cpp)
target_link_libraries(install_bench_driver PRIVATE vantorel_install vantorel_net_linked)

# The login writer of tools/bench/window-busy.sh. Not a ctest entry either.
add_executable(store_login_tool ${CMAKE_CURRENT_LIST_DIR}/store_login_tool.cpp)
target_link_libraries(store_login_tool PRIVATE vantorel_records)
