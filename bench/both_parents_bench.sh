#!/usr/bin/env bash
# Simulates 70 mothers, 60 males and their 70 offspring (200 individuals) at
# 30,000 sites and 2x depth, converts the VCF and times the both-parents scan
# on the last three individuals as children, every pair of the other 197 a
# candidate.
#   both_parents_bench.sh <simpedigree> <genoprep> <bench_both_parents> <work-dir> [sites] [depth]
set -euo pipefail
simpedigree=$(realpath "$1")
genoprep=$(realpath "$2")
bench=$(realpath "$3")
work=$4
sites=${5:-30000}
depth=${6:-2}

mkdir -p "$work"
cd "$work"
population=both_${sites}_${depth}x.kin
if [ ! -s "$population" ]; then
  "$simpedigree" --sites "$sites" --mothers 70 --males 60 --unsampled 0 --depth "$depth" --seed 5 \
    --vcf sim.vcf --truth truth.tsv > /dev/null
  "$genoprep" sim.vcf 0.01 "$population" . . . > /dev/null
  rm -f sim.vcf
fi
"$bench" "$population" 3 1 2
