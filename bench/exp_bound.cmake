# The exhaustive check behind the fast exponential's bound (about a minute):
#   build/bench/bench_exp_bound
add_executable(bench_exp_bound ${CMAKE_CURRENT_LIST_DIR}/ExpBoundCheck.cpp)
target_link_libraries(bench_exp_bound PRIVATE KESTO)
