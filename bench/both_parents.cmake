# Both-parents inference: seconds per child for every candidate pair of 200
# individuals x 30,000 sites at 2x depth (simulated, converted), with one and
# two threads, next to the plain pair-by-pair evaluation:
#   cmake --build <dir> --target bench_both
add_executable(bench_both_parents ${CMAKE_CURRENT_LIST_DIR}/both_parents_bench.cpp)
target_link_libraries(bench_both_parents PRIVATE kinora_app)
add_custom_target(bench_both
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/both_parents_bench.sh $<TARGET_FILE:simpedigree> $<TARGET_FILE:genoprep>
          $<TARGET_FILE:bench_both_parents> ${CMAKE_CURRENT_BINARY_DIR}/both_parents_data
  DEPENDS simpedigree genoprep bench_both_parents
  USES_TERMINAL)
# Accuracy of -b against read depth on simulated studies without known mothers:
#   cmake --build <dir> --target bench_both_accuracy
add_custom_target(bench_both_accuracy
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/both_parents_accuracy.sh ${PROJECT_BINARY_DIR}
  DEPENDS simpedigree genoprep kinora
  USES_TERMINAL)
