#!/usr/bin/env bash
# Seconds per replicate of the significance column: times `kinora` on one
# mother-child pair of a generated population with and without `-n`, and
# divides the difference by the number of replicates. CPU time (user +
# system) is steadier than wall time on a busy machine; both are printed.
#   significance_bench.sh <kinora> <popfile_generate> <work-dir> [individuals] [sites] [replicates]
set -euo pipefail
kinora=$(realpath "$1")
generator=$(realpath "$2")
work=$3
individuals=${4:-200}
sites=${5:-20000}
replicates=${6:-100}

command -v /usr/bin/time >/dev/null || { echo "missing /usr/bin/time (tools/install-deps.sh installs it)" >&2; exit 1; }

mkdir -p "$work"
cd "$work"
population=bench_${individuals}x${sites}.kin
[ -s "$population" ] || "$generator" "$population" "$individuals" "$sites"
# The first two individuals are the mother and the child; everyone else is a candidate.
{
  echo "mother-child: sample0 sample1"
  grep -m1 "^individual sample0	" "$population"
  grep -m1 "^individual sample1	" "$population"
} > pairs.txt
echo "population: $individuals individuals x $sites sites, one pair, $((individuals - 2)) candidates"

# run <output> <kinora arguments...>: prints "wall cpu" in seconds.
run() {
  local output=$1
  shift
  /usr/bin/time -f "%e %U %S" -o time.log "$kinora" "$@" > "$output"
  awk '{ printf "%.2f %.2f", $1, $2 + $3 }' time.log
}

read -r baseWall baseCpu <<< "$(run without.txt pairs.txt "$population")"
read -r wall cpu <<< "$(run with.txt -n "$replicates" pairs.txt "$population")"
printf "%-28s %10s %10s\n" "run" "wall s" "cpu s"
printf "%-28s %10s %10s\n" "load and score, no -n" "$baseWall" "$baseCpu"
printf "%-28s %10s %10s\n" "-n $replicates" "$wall" "$cpu"
awk -v w="$wall" -v bw="$baseWall" -v c="$cpu" -v bc="$baseCpu" -v n="$replicates" \
  'BEGIN { printf "%-28s %10.3f %10.3f\n", "seconds per replicate", (w - bw) / n, (c - bc) / n }'
echo "result line: $(head -n 1 with.txt)"
