# The README's "Speed" figures (about a minute at the default size):
#   bench/speed_bench.sh <build-dir> [individuals] [sites] [threads]
#   cmake --build <build-dir> --target run_bench_speed
add_executable(bench_speed ${CMAKE_CURRENT_LIST_DIR}/SpeedBench.cpp)
target_link_libraries(bench_speed PRIVATE kinora_app)
add_custom_target(run_bench_speed
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/speed_bench.sh ${PROJECT_BINARY_DIR}
  DEPENDS bench_speed simpedigree genoprep
  USES_TERMINAL)
