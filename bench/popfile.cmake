# Population file reader: generate 200 individuals x 200,000 sites, then load it.
#   cmake --build <build> --target run_bench_popfile
add_executable(popfile_generate ${CMAKE_CURRENT_SOURCE_DIR}/PopfileGenerator.cpp)
add_executable(bench_popfile ${CMAKE_CURRENT_SOURCE_DIR}/PopfileLoadBench.cpp)
target_link_libraries(bench_popfile PRIVATE popfile)

set(POPFILE_BENCH_DATA ${CMAKE_CURRENT_BINARY_DIR}/bench-200x200000.kin)
add_custom_command(OUTPUT ${POPFILE_BENCH_DATA}
  COMMAND popfile_generate ${POPFILE_BENCH_DATA} 200 200000
  DEPENDS popfile_generate
  COMMENT "Generating the population file for the reader benchmark")
add_custom_target(run_bench_popfile
  COMMAND bench_popfile ${POPFILE_BENCH_DATA}
  DEPENDS bench_popfile ${POPFILE_BENCH_DATA}
  USES_TERMINAL)
