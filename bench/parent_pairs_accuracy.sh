#!/usr/bin/env bash
# Accuracy of kinora -b -L (both parents, no parent known, with a calibrated
# probability per child) on simulated two-generation studies with linked
# sites, several paternal half-sibs per child and unsampled mothers as well
# as fathers, next to plain kinora -b on the same studies:
#   bench/parent_pairs_accuracy.sh <build-dir>
#
# Each pair of rows pools REPLICATES (default 2) studies: 40 founder mothers
# and 8 founder males (each male with about 5 children), one child per
# mother, every daughter with one child by a founder male or an unrelated son,
# a fifth of the fathers and a tenth of the founder mothers unsampled, 1x mean
# depth, read error 0.01, 10 chromosomes of 100 Mb at 1 cM/Mb, converted with
# pseudocount 0.01. The children file holds every child and grandchild in the
# population file; every unordered pair of the others is a candidate. kinora
# -b -L runs with -P 0.72 (the share of children whose two parents are both
# sampled: 0.8 x 0.9) and -C CALIBRATION (default 1000); SITES overrides the
# site counts (default "5000 20000"). Prints one Markdown table.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bench/parent_pairs_accuracy.sh <build-dir>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
tallyAwk=$(cd "$(dirname "$0")" && pwd)/parent_pairs_tally.awk
sitesList=${SITES:-5000 20000}
replicates=${REPLICATES:-2}
calibration=${CALIBRATION:-1000}
unsampledFathers=0.2
unsampledMothers=0.1
bothSampled=0.72
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Simulates replicate $2 with $1 sites into study$2/: population.txt,
# children.txt (every child and grandchild) and truth.tsv.
simulate() {
  local gap=$((1000000000 / $1))
  mkdir -p "study$2"
  (cd "study$2" &&
    "$build/tools/simpedigree" --sites "$1" --mothers 40 --males 8 --generations 2 --linked 1 --chromosomes 10 \
      --gap "$gap" --depth 1 --unsampled "$unsampledFathers" --unsampled-mothers "$unsampledMothers" --seed "$2" \
      --vcf sim.vcf --truth truth.tsv > /dev/null &&
    "$build/genoprep/genoprep" sim.vcf 0.01 population.txt . . . > /dev/null &&
    grep -E '^individual (child|grandchild)' population.txt > children.txt &&
    rm sim.vcf)
}

percent() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.1f%% (%d/%d)", 100 * a / b, a, b }'; }

# Adds the tally line $2 to the running totals in the array named $1.
accumulate() {
  local -n sums=$1
  local -a counts
  read -r -a counts <<< "$2"
  for k in "${!counts[@]}"; do
    sums[k]=$(awk -v a="${sums[k]:-0}" -v b="${counts[k]}" 'BEGIN { printf "%.9g", a + b }')
  done
  if [ "${counts[11]}" -gt 0 ]; then fallingRuns=$((fallingRuns + 1)); fi
}

echo "| sites | run | true pair first (both parents sampled) | strict calls naming the true pair | relaxed calls naming the true pair | a parent unsampled: call none | p_parents never falls as min(key, key_margin) rises | Brier score of p_parents |"
echo "|---|---|---|---|---|---|---|---|"
failed=0
for sites in $sitesList; do
  plain=() relationship=() fallingRuns=0 relationshipError=""
  for replicate in $(seq 1 "$replicates"); do
    simulate "$sites" "$replicate"
    dir=study$replicate
    "$build/kinora/kinora" -b "$dir/children.txt" "$dir/population.txt" > "$dir/both.txt"
    accumulate plain "$(awk -f "$tallyAwk" "$dir/truth.tsv" "$dir/both.txt")"
    if "$build/kinora/kinora" -b -L -P "$bothSampled" -C "$calibration" "$dir/children.txt" "$dir/population.txt" \
      > "$dir/parents.txt" 2> "$dir/parents.err"; then
      accumulate relationship "$(awk -f "$tallyAwk" "$dir/truth.tsv" "$dir/parents.txt")"
    else
      relationshipError=$(head -n 1 "$dir/parents.err")
    fi
  done
  echo "| $sites | -b | $(percent "${plain[2]}" "${plain[1]}") | - | - | - | - | - |"
  if [ -n "$relationshipError" ]; then
    echo "kinora -b -L failed: $relationshipError" >&2
    echo "| $sites | -b -L -P $bothSampled | failed | | | | | |"
    failed=1
    continue
  fi
  if [ "$fallingRuns" -eq 0 ]; then
    monotone="yes (${relationship[10]} children)"
  else
    monotone="no: ${relationship[11]} falls in $fallingRuns of $replicates runs"
  fi
  brier=$(awk -v a="${relationship[9]}" -v n="${relationship[0]}" 'BEGIN { if (n == 0) print "-"; else printf "%.3f", a / n }')
  echo "| $sites | -b -L -P $bothSampled | $(percent "${relationship[2]}" "${relationship[1]}") |" \
    "$(percent "${relationship[4]}" "${relationship[3]}") | $(percent "${relationship[6]}" "${relationship[5]}") |" \
    "$(percent "${relationship[8]}" "${relationship[7]}") | $monotone | $brier |"
done
exit "$failed"
