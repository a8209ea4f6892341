#!/usr/bin/env bash
# The README's "Speed" figures: simulates a study at 2x depth with
# simpedigree, converts it with genoprep (pseudocount 0.01), and runs
# bench_speed on it (mother and child of the first pair, every other
# individual a candidate).
#   bench/speed_bench.sh <build-dir> [individuals] [sites] [threads] [work-dir]
# BENCH_CPU_TIME=1 reports process CPU time instead of wall-clock time.
set -euo pipefail
build=$(realpath "$1")
individuals=${2:-200}
sites=${3:-30000}
threads=${4:-2}
work=${5:-$build/speed_data}

mkdir -p "$work"
cd "$work"
population=pop_${individuals}x${sites}.kin
if [ ! -s "$population" ]; then
  # a third mothers, a third males, one child per mother: all sampled
  mothers=$(( (individuals + 2) / 3 ))
  males=$(( individuals - 2 * mothers ))
  "$build/tools/simpedigree" --sites "$sites" --mothers "$mothers" --males "$males" --depth 2 \
    --unsampled 0 --seed 7 --vcf sim.vcf --truth truth.tsv > /dev/null
  "$build/genoprep/genoprep" sim.vcf 0.01 "$population" . . . > /dev/null
  rm -f sim.vcf
fi
"$build/bench/bench_speed" "$population" "$threads"
