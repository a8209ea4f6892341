# Accuracy of father inference against read depth and number of sites on
# simulated pedigrees: `cmake --build <dir> --target bench_accuracy`.
add_custom_target(bench_accuracy
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/accuracy.sh ${PROJECT_BINARY_DIR}
  DEPENDS simpedigree genoprep makepairs kinora
  USES_TERMINAL)
