# genoprep against bcftools query on a generated VCF of 200 samples x 100,000
# records, plain and bgzipped: `cmake --build <dir> --target bench_genoprep`.
add_executable(genoprep_vcfgen ${CMAKE_CURRENT_SOURCE_DIR}/genoprep_vcfgen.cpp)
add_custom_target(bench_genoprep
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/genoprep_bench.sh $<TARGET_FILE:genoprep> $<TARGET_FILE:genoprep_vcfgen>
          ${CMAKE_CURRENT_BINARY_DIR}/genoprep_data
  DEPENDS genoprep genoprep_vcfgen
  USES_TERMINAL)
