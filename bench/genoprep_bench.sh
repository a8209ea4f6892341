#!/usr/bin/env bash
# Times genoprep and `bcftools query -f '[%PL:%DP\t]\n'` on the same generated
# VCF, plain and bgzipped, in the same run, and prints throughput (megabytes
# of uncompressed VCF per second of wall time, best of the repeats) and peak
# memory.
#   genoprep_bench.sh <genoprep> <genoprep_vcfgen> <work-dir> [samples] [records] [repeats]
set -euo pipefail
genoprep=$(realpath "$1")
generator=$(realpath "$2")
work=$3
samples=${4:-200}
records=${5:-100000}
repeats=${6:-3}

for tool in bcftools bgzip /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (tools/install-deps.sh installs it)" >&2; exit 1; }
done

mkdir -p "$work"
cd "$work"
vcf=bench_${samples}x${records}.vcf
[ -s "$vcf" ] || "$generator" "$samples" "$records" "$vcf"
[ -s "$vcf.gz" ] || bgzip -c "$vcf" > "$vcf.gz"
bytes=$(stat -c %s "$vcf")
megabytes=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
echo "VCF: $samples samples x $records records, $megabytes MB plain, $(stat -c %s "$vcf.gz" | awk '{ printf "%.1f", $1 / 1e6 }') MB bgzipped"

# measure <label> <command...>: the run with the best wall time among the
# repeats, with its CPU time (user + system; steadier than wall time on a
# busy machine) and peak memory.
measure() {
  local label=$1
  shift
  local best="" bestCpu="" bestRss=""
  for _ in $(seq "$repeats"); do
    /usr/bin/time -v -o time.log "$@" > stdout.log
    local wall cpu rss
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' time.log)
    cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { print s }' time.log)
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.log)
    if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$wall
      bestCpu=$cpu
      bestRss=$rss
    fi
  done
  awk -v l="$label" -v w="$best" -v c="$bestCpu" -v r="$bestRss" -v mb="$megabytes" \
    'BEGIN { printf "%-34s %8.2f s %9.1f MB/s %8.2f s %9.1f MB/s %9.1f MB\n", l, w, (w > 0 ? mb / w : 0), c, (c > 0 ? mb / c : 0), r / 1024 }'
}

printf "%-34s %10s %14s %10s %14s %12s\n" "run" "wall" "per wall s" "cpu" "per cpu s" "peak memory"
measure "genoprep plain" "$genoprep" "$vcf" 0 out.plain.txt . . .
measure "genoprep bgzipped" "$genoprep" "$vcf.gz" 0 out.gz.txt . . .
measure "genoprep bgzipped, standard input" sh -c "exec \"$genoprep\" - 0 out.stdin.txt . . . < \"$vcf.gz\""
measure "bcftools query plain" bcftools query -f '[%PL:%DP\t]\n' -o /dev/null "$vcf"
measure "bcftools query bgzipped" bcftools query -f '[%PL:%DP\t]\n' -o /dev/null "$vcf.gz"

if cmp -s out.plain.txt out.gz.txt && cmp -s out.plain.txt out.stdin.txt; then
  echo "population files from plain, bgzipped and standard input: identical"
else
  echo "population files differ between input forms" >&2
  exit 1
fi
