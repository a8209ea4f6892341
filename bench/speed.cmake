# The README's "Speed" figures: bench/speed_bench.sh <build-dir> (target run_bench_speed).
add_executable(bench_speed ${CMAKE_CURRENT_LIST_DIR}/SpeedBench.cpp)
target_link_libraries(bench_speed PRIVATE kinora_app)
