# Significance column: seconds per replicate of `kinora -n 100` on a generated
# population of 200 individuals x 20,000 sites:
#   cmake --build <dir> --target bench_significance
add_custom_target(bench_significance
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/significance_bench.sh $<TARGET_FILE:kinora> $<TARGET_FILE:popfile_generate>
          ${CMAKE_CURRENT_BINARY_DIR}/significance_data 200 20000 100
  DEPENDS kinora popfile_generate
  USES_TERMINAL)
