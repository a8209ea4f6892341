#!/usr/bin/env bash
# Accuracy of kinora -L without an eligibility list, on simulated
# two-generation pedigrees with linked sites and several paternal half-sibs
# per child, at the true recombination rate and at 10 times too high and
# too low: bench/relationship_accuracy.sh <build-dir>
#
# Each row pools REPLICATES (default 3) studies: 40 founder mothers and 8
# founder males (so each male has about 5 children, and every child several
# paternal half-sibs), one child per mother, every daughter with one child by
# a founder male or an unrelated son, a fifth of the fathers unsampled, 1x
# mean depth (DEPTH), read error 0.01, 10 chromosomes of 100 Mb at 1 cM/Mb,
# converted with pseudocount 0.01. SITES overrides the site counts (default
# "5000 20000"); CALIBRATION the -C of kinora (default 2000); MALES the
# founder males (default 8) and UNSAMPLED the share of fathers left out
# (default 0.2). Prints one
# Markdown table; the default grid takes about twenty minutes on a 2-core
# machine.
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
males=${MALES:-8}
unsampled=${UNSAMPLED:-0.2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# truth.tsv and a kinora -L output -> "sampled unsampled none strict strictRight pairs brierSum"
tally() {
  awk -F'\t' '
    NR == FNR { if ($1 !~ /^#/) { father[$2] = $3; sampled[$2] = $4 }; next }
    /^#/ || $1 == "" { next }
    {
      right = ($3 == father[$2]); p = ($11 == "NA") ? 0 : $11
      if (sampled[$2] == "yes") s++; else { u++; if ($12 == "none") none++ }
      if ($12 == "strict") { st++; sr += right }
      n++; brier += (p - right) ^ 2
    }
    END { printf "%d %d %d %d %d %d %.9f\n", s, u, none, st, sr, n, brier }' "$1" "$2"
}

percent() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.1f%% (%d/%d)", 100 * a / b, a, b }'; }

echo "| sites | -R | strict calls naming the true father | strict recall (true fathers called strict) | father unsampled: call none | Brier score of p_father |"
echo "|---|---|---|---|---|---|"
for sites in $sitesList; do
  gap=$((1000000000 / sites))
  for replicate in $(seq 1 "$replicates"); do
    mkdir -p "study$replicate"
    (cd "study$replicate" &&
      "$build/tools/simpedigree" --sites "$sites" --mothers 40 --males "$males" --generations 2 --linked 1 \
        --chromosomes 10 --gap "$gap" --depth "$depth" --unsampled "$unsampled" --seed "$replicate" \
        --vcf sim.vcf --truth truth.tsv --pairs mother-child.tsv &&
      "$build/genoprep/genoprep" sim.vcf 0.01 population.txt . . . > /dev/null &&
      "$build/tools/makepairs" -o pairs.txt mother-child.tsv population.txt 2> /dev/null)
  done
  for rate in 1 10 0.1; do
    totals=(0 0 0 0 0 0 0)
    for replicate in $(seq 1 "$replicates"); do
      (cd "study$replicate" &&
        "$build/kinora/kinora" -L -C "$calibration" -R "$rate" pairs.txt population.txt > relationships.txt 2> /dev/null)
      read -r -a counts <<< "$(tally "study$replicate/truth.tsv" "study$replicate/relationships.txt")"
      for k in 0 1 2 3 4 5; do totals[$k]=$((totals[k] + counts[k])); done
      totals[6]=$(awk -v a="${totals[6]}" -v b="${counts[6]}" 'BEGIN { printf "%.9f", a + b }')
    done
    brier=$(awk -v a="${totals[6]}" -v n="${totals[5]}" 'BEGIN { printf "%.3f", a / n }')
    echo "| $sites | $rate | $(percent "${totals[4]}" "${totals[3]}") | $(percent "${totals[4]}" "${totals[0]}") | $(percent "${totals[2]}" "${totals[1]}") | $brier |"
  done
done
