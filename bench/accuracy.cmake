# Accuracy of father inference against read depth and number of sites on
# simulated pedigrees: `cmake --build <dir> --target bench_accuracy`.
add_custom_target(bench_accuracy
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/accuracy.sh ${PROJECT_BINARY_DIR}
  DEPENDS simpedigree genoprep makepairs kinora
  USES_TERMINAL)

# The same for kinora -L on two-generation pedigrees with linked sites:
# `cmake --build <dir> --target bench_relationship_accuracy`.
add_custom_target(bench_relationship_accuracy
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/relationship_accuracy.sh ${PROJECT_BINARY_DIR}
  DEPENDS simpedigree genoprep makepairs kinora
  USES_TERMINAL)

# kinora -L's check of the stated mothers, with a twentieth of them swapped:
# `cmake --build <dir> --target bench_mother_check_accuracy`.
add_custom_target(bench_mother_check_accuracy
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/mother_check_accuracy.sh ${PROJECT_BINARY_DIR}
  DEPENDS simpedigree genoprep makepairs kinora
  USES_TERMINAL)
