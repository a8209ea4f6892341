#!/usr/bin/env bash
# Accuracy of kinora -L next to the default score, without an eligibility
# list, on simulated two-generation pedigrees with linked sites:
# bench/relationship_accuracy.sh <build-dir>
#
# Each row pools REPLICATES (default 3) studies: 30 founder mothers and 30
# founder males, one child per mother, every daughter with one child by a
# founder male or an unrelated son, a fifth of the fathers unsampled, 1x
# mean depth (DEPTH), read error 0.01, 10 chromosomes of 100 Mb at 1 cM/Mb,
# converted with pseudocount 0.01. SITES overrides the site counts (default
# "5000 20000"); CALIBRATION the -C of kinora (default 2000). Prints one
# Markdown table; the default grid takes about ten minutes on a 2-core machine.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bench/relationship_accuracy.sh <build-dir>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
sitesList=${SITES:-5000 20000}
replicates=${REPLICATES:-3}
depth=${DEPTH:-1}
calibration=${CALIBRATION:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# truth.tsv and the kinora -L output (-L) or the default output (default) of
# one study -> "sampled first unsampled none strict strictRight relaxed relaxedRight"
tally() {
  awk -F'\t' -v mode="$3" '
    NR == FNR { if ($1 !~ /^#/) { father[$2] = $3; sampled[$2] = $4 }; next }
    /^#/ || $1 == "" { next }
    {
      right = ($3 == father[$2])
      if (sampled[$2] == "yes") { s++; first += right } else { u++; if (mode == "-L" && $11 == "none") none++ }
      if (mode == "-L" && $11 == "strict") { st++; sr += right }
      if (mode == "-L" && $11 != "none") { rl++; rr += right }
    }
    END { printf "%d %d %d %d %d %d %d %d\n", s, first, u, none, st, sr, rl, rr }' "$1" "$2"
}

percent() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.1f%% (%d/%d)", 100 * a / b, a, b }'; }

echo "| sites | true father first, default score | true father first, -L | father unsampled: call none | strict calls naming the true father | strict or relaxed calls naming the true father | strict threshold (median) |"
echo "|---|---|---|---|---|---|---|"
for sites in $sitesList; do
  gap=$((1000000000 / sites))
  totals=(0 0 0 0 0 0 0 0)
  defaultFirst=0
  thresholds=()
  for replicate in $(seq 1 "$replicates"); do
    "$build/tools/simpedigree" --sites "$sites" --mothers 30 --males 30 --generations 2 --linked 1 \
        --chromosomes 10 --gap "$gap" --depth "$depth" --unsampled 0.2 --seed "$replicate" \
        --vcf sim.vcf --truth truth.tsv --pairs mother-child.tsv
    "$build/genoprep/genoprep" sim.vcf 0.01 population.txt . . . > /dev/null
    "$build/tools/makepairs" -o pairs.txt mother-child.tsv population.txt 2> /dev/null
    "$build/kinora/kinora" -L -C "$calibration" pairs.txt population.txt > relationships.txt
    "$build/kinora/kinora" pairs.txt population.txt > default.txt
    read -r -a counts <<< "$(tally truth.tsv relationships.txt -L)"
    for k in 0 1 2 3 4 5 6 7; do totals[$k]=$((totals[k] + counts[k])); done
    read -r -a plain <<< "$(tally truth.tsv default.txt default)"
    defaultFirst=$((defaultFirst + plain[1]))
    thresholds+=("$(head -1 relationships.txt | cut -f3)")
  done
  median=$(printf '%s\n' "${thresholds[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  echo "| $sites | $(percent "$defaultFirst" "${totals[0]}") | $(percent "${totals[1]}" "${totals[0]}") | $(percent "${totals[3]}" "${totals[2]}") | $(percent "${totals[5]}" "${totals[4]}") | $(percent "${totals[7]}" "${totals[6]}") | $median |"
done
