#!/usr/bin/env bash
# How often kinora finds the true father, against mean read depth and number
# of sites, on simulated pedigrees: bench/accuracy.sh <build-dir>
#
# Each cell pools REPLICATES (default 3) populations of 40 mothers with one
# child each and 40 candidate males, a fifth of the true fathers unsampled,
# read error 0.01, converted with pseudocount 0.01. DEPTHS and SITES override
# the grid (default "0.5 1 2 4" and "1000 5000 20000"). Prints two Markdown
# tables; the full grid takes about six minutes on a 2-core machine.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bench/accuracy.sh <build-dir>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
compare="$(cd "$(dirname "$0")/.." && pwd)/examples/compare.awk"
depths=${DEPTHS:-0.5 1 2 4}
sitesList=${SITES:-1000 5000 20000}
replicates=${REPLICATES:-3}
pseudocountSites=1000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Appends ".r<replicate>" to the IDs in the first three columns so that the
# replicates can be pooled in one truth table and one result file.
tag() {
  awk -v suffix=".r$1" 'BEGIN { FS = OFS = "\t" }
    $0 ~ /^#/ || $1 == "" || NF < 3 { print; next }
    { $1 = $1 suffix; $2 = $2 suffix; $3 = $3 suffix; print }'
}

# Simulates replicate $3 at depth $1 with $2 sites and converts it with
# pseudocount $4 into population.txt, pairs.txt, eligible.txt and truth.tsv.
prepare() {
  "$build/tools/simpedigree" --sites "$2" --mothers 40 --males 40 --depth "$1" --unsampled 0.2 \
      --seed "$3" --vcf sim.vcf --truth truth.tsv --pairs mother-child.tsv
  "$build/genoprep/genoprep" sim.vcf "$4" population.txt . . . > /dev/null
  "$build/tools/makepairs" -o pairs.txt mother-child.tsv population.txt
  awk -F '\t' '/^#CHROM/ {
    for (i = 10; i <= NF; i++) { if ($i ~ /^mother/) f[++m] = $i; if ($i ~ /^male/) c[++n] = $i }
    for (a = 1; a <= m; a++) for (b = 1; b <= n; b++) print f[a] "\t" c[b]
    exit }' sim.vcf > eligible.txt
}

# Covered loci (not Z) of population.txt and those with a 0/0 probability of 0.
countZeroLoci() {
  awk '/^individual/ { for (i = 3; i <= NF; i++) if ($i != "Z") { n++; if ($i ~ /^0,/) z++ } }
       END { print n + 0, z + 0 }' population.txt
}

# Three significant digits; NA stays NA.
short() { if [ "$1" = NA ]; then echo NA; else printf '%.3g' "$1"; fi; }

percent() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f%% (%d/%d)", 100 * a / b, a, b; else printf "-" }'; }

mainTable=$work/main.md
pseudoTable=$work/pseudocount.md
for depth in $depths; do
  for sites in $sitesList; do
    : > truth.all; : > results.all; : > results-e.all; : > results-0.all; : > zero.txt
    meanLoci=0
    for replicate in $(seq 1 "$replicates"); do
      prepare "$depth" "$sites" "$replicate" 0.01
      tag "$replicate" < truth.tsv >> truth.all
      "$build/kinora/kinora" pairs.txt population.txt > results.txt
      tag "$replicate" < results.txt >> results.all
      "$build/kinora/kinora" -e eligible.txt pairs.txt population.txt | tag "$replicate" >> results-e.all
      loci=$(sed -n 's/^#mean sample size: //p' results.txt)
      meanLoci=$(awk -v a="$meanLoci" -v b="$loci" -v n="$replicates" 'BEGIN { print a + b / n }')
      if [ "$sites" -eq "$pseudocountSites" ]; then
        "$build/genoprep/genoprep" sim.vcf 0 population.txt . . . > /dev/null
        countZeroLoci >> zero.txt
        "$build/tools/makepairs" -o pairs.txt mother-child.tsv population.txt
        "$build/kinora/kinora" pairs.txt population.txt | tag "$replicate" >> results-0.all
      fi
    done
    read -r _ sampled found unsampled halfsib _ _ _ _ _ withHalfsib \
        < <(awk -v mode=stats -f "$compare" truth.all results.all)
    read -r _ _ foundE _ _ _ _ minE medianE maxUnsampledE _ < <(awk -v mode=stats -f "$compare" truth.all results-e.all)
    printf '| %sx | %s | %.0f | %s | %s | %s | %s / %s | %s |\n' "$depth" "$sites" "$meanLoci" \
        "$(percent "$found" "$sampled")" "$(percent "$foundE" "$sampled")" "$(percent "$halfsib" "$withHalfsib")" \
        "$(short "$minE")" "$(short "$medianE")" "$(short "$maxUnsampledE")" >> "$mainTable"
    if [ "$sites" -eq "$pseudocountSites" ]; then
      read -r _ _ found0 _ < <(awk -v mode=stats -f "$compare" truth.all results-0.all)
      printf '| %sx | %s | %s | %s |\n' "$depth" \
          "$(awk '{ n += $1; z += $2 } END { printf "%.1f%%", n ? 100 * z / n : 0 }' zero.txt)" \
          "$(percent "$found" "$sampled")" "$(percent "$found0" "$sampled")" >> "$pseudoTable"
    fi
    echo "done: depth ${depth}x, $sites sites" >&2
  done
done

echo "Father inference on simulated pedigrees: $replicates populations per row, each of 40 mothers"
echo "with one child, 40 candidate males and a fifth of the true fathers unsampled; pseudocount 0.01."
echo "'all' ranks every other member of the population, '-e' only the males (eligibility list)."
echo
echo "| depth | sites | sites per candidate | true father first (all) | true father first (-e) | father unsampled, half-sibling sampled: half-sibling first (all) | margin of found fathers, min / median (-e) | largest margin, father unsampled (-e) |"
echo "|---|---|---|---|---|---|---|---|"
cat "$mainTable"
if [ -s "$pseudoTable" ]; then
  echo
  echo "Pseudocount at $pseudocountSites sites (all candidates): share of the covered loci that a conversion"
  echo "without pseudocount writes with a 0/0 probability of 0, which kinora treats as missing."
  echo
  echo "| depth | covered loci lost without pseudocount | true father first, pseudocount 0.01 | true father first, pseudocount 0 |"
  echo "|---|---|---|---|"
  cat "$pseudoTable"
fi
