#!/usr/bin/env bash
# How often kinora -b ranks the true parents first when no mother is known,
# against mean read depth: bench/both_parents_accuracy.sh <build-dir>
#
# Each depth pools REPLICATES (default 2) studies of 30 mothers with one child
# each and 30 candidate males at 5,000 sites (SITES), a fifth of the true fathers
# unsampled, read error 0.01, pseudocount 0.01. The candidate pairs are every
# (mother, male) pair; a second run adds an all-missing "emptygenotype"
# individual listed with every mother and uses -m. DEPTHS overrides the
# depths (default "0.5 1 2 4"), SITES the number of sites. Prints a Markdown table.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bench/both_parents_accuracy.sh <build-dir>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
depths=${DEPTHS:-0.5 1 2 4}
sites=${SITES:-5000}
replicates=${REPLICATES:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Simulates replicate $2 at depth $1 and writes population.txt, children.txt,
# mates.txt, and the same with an unsampled mate: population-empty.txt, mates-empty.txt.
prepare() {
  "$build/tools/simpedigree" --sites "$sites" --mothers 30 --males 30 --depth "$1" --unsampled 0.2 \
      --seed "$2" --vcf sim.vcf --truth truth.tsv > /dev/null
  "$build/genoprep/genoprep" sim.vcf 0.01 population.txt . . . > /dev/null
  grep '^individual child' population.txt > children.txt
  grep -o '^individual mother[^[:space:]]*' population.txt | sed 's/individual //' > mothers.txt
  grep -o '^individual male[^[:space:]]*' population.txt | sed 's/individual //' > males.txt
  awk 'NR == FNR { m[++n] = $1; next } { for (i = 1; i <= n; i++) print m[i] "\t" $1 }' mothers.txt males.txt > mates.txt
  grep -m1 '^individual' population.txt |
    awk -F'\t' -v OFS='\t' '{ $1 = "individual emptygenotype"; for (i = 2; i <= NF; i++) if ($i != "") $i = "Z"; print }' |
    cat population.txt - > population-empty.txt
  { cat mates.txt; sed 's/^/NA\t/' mothers.txt; } > mates-empty.txt
}

# Prints "found sampled emptyMother unsampled" for a -b output ($1) against truth.tsv.
score() {
  awk -F'\t' 'NR == FNR { if ($1 !~ /^#/) { mother[$2] = $1; father[$2] = $3; sampled[$2] = $4 } next }
    NF == 6 && $1 in mother {
      if (sampled[$1] == "yes") { ns++; if ($2 == mother[$1] && $3 == father[$1]) found++ }
      else { nu++; if ($2 == mother[$1] && $3 == "emptygenotype") empty++ } }
    END { print found + 0, ns + 0, empty + 0, nu + 0 }' truth.tsv "$1"
}

percent() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.0f%% (%d/%d)", 100 * a / b, a, b; else printf "-" }'; }

echo "| depth, sites | true parents first | with an unsampled mate (-m): true parents first | unsampled father shown as mother + emptygenotype |"
echo "|---|---|---|---|"
for depth in $depths; do
  f1=0; n1=0; f2=0; n2=0; e2=0; u2=0
  for replicate in $(seq 1 "$replicates"); do
    prepare "$depth" "$replicate"
    "$build/kinora/kinora" -b -e mates.txt children.txt population.txt > plain.txt
    "$build/kinora/kinora" -b -m -e mates-empty.txt children.txt population-empty.txt > empty.txt
    read -r f n _ _ < <(score plain.txt)
    f1=$((f1 + f)); n1=$((n1 + n))
    read -r f n e u < <(score empty.txt)
    f2=$((f2 + f)); n2=$((n2 + n)); e2=$((e2 + e)); u2=$((u2 + u))
  done
  echo "| ${depth}x, $sites | $(percent $f1 $n1) | $(percent $f2 $n2) | $(percent $e2 $u2) |"
done
