# Both parents with the relationship mode (-b -L): accuracy on simulated
# studies with unsampled mothers and fathers, against plain -b:
#   cmake --build <dir> --target bench_parent_pairs_accuracy
add_custom_target(bench_parent_pairs_accuracy
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/parent_pairs_accuracy.sh ${PROJECT_BINARY_DIR}
  DEPENDS simpedigree genoprep kinora
  USES_TERMINAL)
# Its speed: prepares a study of about 200 individuals x 30,000 sites and 100
# children and prints the -b and -b -L command lines to time:
#   cmake --build <dir> --target bench_parent_pairs_speed
add_custom_target(bench_parent_pairs_speed
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/parent_pairs_speed.sh ${PROJECT_BINARY_DIR}
  DEPENDS simpedigree genoprep kinora
  USES_TERMINAL)
