# Father inference and similarity matrix on a generated population.
add_executable(bench_kinora ${CMAKE_CURRENT_LIST_DIR}/kinora_bench.cpp)
target_link_libraries(bench_kinora PRIVATE kinora_app test_support benchmark::benchmark)
# The relationship mode (-L): per candidate-site against the default score, and the calibration per pseudo-pair.
add_executable(bench_relationship ${CMAKE_CURRENT_LIST_DIR}/relationship_bench.cpp)
target_link_libraries(bench_relationship PRIVATE kinora_app benchmark::benchmark)
