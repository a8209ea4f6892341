#!/usr/bin/env bash
# Prepares the speed comparison of kinora -b with kinora -b -L:
#   bench/parent_pairs_speed.sh <build-dir> [work-dir]
#
# Simulates a study (70 founder mothers, a tenth of them unsampled, 50 founder
# males, a fifth of the fathers unsampled, one child per mother and one per
# daughter: about 205 individuals in the population file) at 30,000 linked
# sites (10 chromosomes, 1 cM/Mb) and 1x depth (DEPTH), converts it, writes
# the first 100 offspring as the children file into work-dir (default
# <build-dir>/bench/parent_pairs_data; kept and reused by later runs), checks
# that kinora -b runs on its first child, and prints the command lines to time
# as whole processes, each pair A against B, several runs after a warm-up:
#   - kinora -b -t 2 against kinora -b -L -t 2, calibration included;
#   - kinora -b -t 2 against kinora -b -L -t 2 -I, the calibration read from
#     a file made once beforehand with -O (the line marked "once"): scoring
#     alone.
# -b -L gets -P 0.72 (the share of children whose two parents are sampled)
# and, when CALIBRATION is set, -C CALIBRATION; THREADS overrides the 2
# threads. Per child: a run's time over the 100 children.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: bench/parent_pairs_speed.sh <build-dir> [work-dir]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
work=${2:-$build/bench/parent_pairs_data}
depth=${DEPTH:-1}
threads=${THREADS:-2}
sites=30000
children=100

mkdir -p "$work"
work=$(cd "$work" && pwd)
population=$work/population_${sites}_${depth}x.txt
childrenFile=$work/children_${sites}_${depth}x.txt
if [ ! -s "$population" ] || [ ! -s "$childrenFile" ]; then
  "$build/tools/simpedigree" --sites "$sites" --mothers 70 --males 50 --generations 2 --linked 1 --chromosomes 10 \
    --gap $((1000000000 / sites)) --depth "$depth" --unsampled 0.2 --unsampled-mothers 0.1 --seed 7 \
    --vcf "$work/sim.vcf" --truth "$work/truth_${sites}_${depth}x.tsv" > /dev/null
  (cd "$work" && "$build/genoprep/genoprep" sim.vcf 0.01 "$population" . . . > /dev/null)  # writes chrom.txt here
  rm -f "$work/sim.vcf"
  awk -v n="$children" '/^individual (child|grandchild)/ && taken++ < n' "$population" > "$childrenFile"
fi
members=$(grep -c '^individual ' "$population")
found=$(wc -l < "$childrenFile")
if [ "$found" -ne "$children" ]; then
  echo "the study holds $found offspring, not $children" >&2
  exit 1
fi

kinora=$build/kinora/kinora
first=$("$kinora" -b -t "$threads" -f 0 -l 1 "$childrenFile" "$population")
if ! grep -q '^child' <<< "$first"; then
  echo "kinora -b gave no result line for the first child" >&2
  exit 1
fi

quoted() { printf '%q ' "$@" | sed 's/ $//'; }
relationship=("$kinora" -b -L -t "$threads" -P 0.72)
if [ -n "${CALIBRATION:-}" ]; then relationship+=(-C "$CALIBRATION"); fi
calibrationFile=$work/calibration_${sites}_${depth}x.txt
plain=$(quoted "$kinora" -b -t "$threads" "$childrenFile" "$population")

echo "# study: $members individuals, $sites sites at ${depth}x, $children children ($childrenFile)"
echo "# -b against -b -L, calibration included"
echo "A: $plain"
echo "B: $(quoted "${relationship[@]}" "$childrenFile" "$population")"
echo "# once, before the next pair: the calibration file"
echo "once: $(quoted "${relationship[@]}" -O "$calibrationFile" "$childrenFile" "$population") > /dev/null"
echo "# -b against -b -L with the calibration read back: scoring alone"
echo "A: $plain"
echo "B: $(quoted "${relationship[@]}" -I "$calibrationFile" "$childrenFile" "$population")"
