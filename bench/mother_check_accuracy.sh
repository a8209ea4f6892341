#!/usr/bin/env bash
# How well kinora -L's mother check finds stated mothers that are not the
# child's mother, and what it costs the true ones, on simulated
# two-generation pedigrees with linked sites:
# bench/mother_check_accuracy.sh <build-dir>
#
# Each row pools REPLICATES (default 10) studies of the design of
# bench/relationship_accuracy.sh: 40 founder mothers and 8 founder males, one
# child per mother, every daughter with one child, a fifth of the fathers
# unsampled, 1x mean depth (DEPTH), read error 0.01, 10 chromosomes of 100 Mb
# at 1 cM/Mb, pseudocount 0.01. In each study SWAP (default 0.05) of the
# mother-child rows, drawn with the study's seed, get another female of the
# study as their stated mother: any other mother of the table but the child
# itself and the child's own daughters (a daughter is the child's offspring,
# which a parent-offspring check cannot tell from her mother). SITES
# overrides the site counts (default "5000 20000"), CALIBRATION the -C of
# kinora (default 2000). Prints one Markdown table.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bench/mother_check_accuracy.sh <build-dir>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
sitesList=${SITES:-5000 20000}
replicates=${REPLICATES:-10}
depth=${DEPTH:-1}
calibration=${CALIBRATION:-2000}
swapShare=${SWAP:-0.05}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# mother-child.tsv -> stated.tsv (the table with some mothers swapped) and
# swapped.tsv (child, stated mother, true mother of every swapped row).
swapMothers() {
  awk -v share="$swapShare" -v seed="$1" -v OFS='\t' '
    BEGIN { srand(seed) }
    /^#/ { header = $0; next }
    NF >= 2 { n++; mother[n] = $1; child[n] = $2; isMother[$1] = 1; ofMother[$1] = ofMother[$1] " " $2 " " }
    END {
      print header > "stated.tsv"
      for (m in isMother) females[++f] = m
      for (i = 1; i <= n; i++) {
        stated = mother[i]
        if (rand() < share) {
          do stated = females[1 + int(rand() * f)]
          while (stated == mother[i] || stated == child[i] || index(ofMother[child[i]], " " stated " "))
          print child[i], stated, mother[i] > "swapped.tsv"
        }
        print stated, child[i] > "stated.tsv"
      }
    }' mother-child.tsv
  touch swapped.tsv
}

# swapped.tsv and a kinora -L output ->
# "swapped swappedDoubtful true trueDoubtful lowestTrueKey highestSwappedKey"
tally() {
  awk -F'\t' '
    NR == FNR { swapped[$1] = 1; next }
    /^#/ || $1 == "" || $14 == "NA" { next }
    {
      doubtful = ($14 == "doubtful")
      if ($2 in swapped) {
        s++; sd += doubtful
        if (s == 1 || $13 > highest) highest = $13
      } else {
        t++; td += doubtful
        if (t == 1 || $13 < lowest) lowest = $13
      }
    }
    END { printf "%d %d %d %d %s %s\n", s, sd, t, td, (t ? lowest : "NA"), (s ? highest : "NA") }' "$1" "$2"
}

percent() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.1f%% (%d/%d)", 100 * a / b, a, b }'; }

echo "| sites | mother threshold (lowest / highest) | swapped mothers called doubtful | true mothers called doubtful | lowest key of a true mother | highest key of a swapped mother |"
echo "|---|---|---|---|---|---|"
for sites in $sitesList; do
  gap=$((1000000000 / sites))
  totals=(0 0 0 0)
  lowest=NA highest=NA lowThreshold=NA highThreshold=NA
  for replicate in $(seq 1 "$replicates"); do
    mkdir -p "study$replicate"
    (cd "study$replicate" &&
      "$build/tools/simpedigree" --sites "$sites" --mothers 40 --males 8 --generations 2 --linked 1 \
        --chromosomes 10 --gap "$gap" --depth "$depth" --unsampled 0.2 --seed "$replicate" \
        --vcf sim.vcf --truth truth.tsv --pairs mother-child.tsv &&
      swapMothers "$replicate" &&
      "$build/genoprep/genoprep" sim.vcf 0.01 population.txt . . . > /dev/null &&
      "$build/tools/makepairs" -o pairs.txt stated.tsv population.txt 2> /dev/null &&
      "$build/kinora/kinora" -L -C "$calibration" -O calibration.txt pairs.txt population.txt \
        > relationships.txt 2> /dev/null)
    read -r -a counts <<< "$(tally "study$replicate/swapped.tsv" "study$replicate/relationships.txt")"
    for k in 0 1 2 3; do totals[$k]=$((totals[k] + counts[k])); done
    threshold=$(awk -F'\t' '$1 == "mother" { print $2 }' "study$replicate/calibration.txt")
    read -r lowest highest lowThreshold highThreshold <<< "$(awk -v l="$lowest" -v h="$highest" -v a="${counts[4]}" \
      -v b="${counts[5]}" -v tl="$lowThreshold" -v th="$highThreshold" -v t="$threshold" '
      function lower(x, y) { return x == "NA" ? y : y == "NA" ? x : (x + 0 < y + 0 ? x : y) }
      function higher(x, y) { return x == "NA" ? y : y == "NA" ? x : (x + 0 > y + 0 ? x : y) }
      BEGIN { print lower(l, a), higher(h, b), lower(tl, t), higher(th, t) }')"
  done
  printf '| %s | %.3g / %.3g | %s | %s | %.3g | %.3g |\n' "$sites" "$lowThreshold" "$highThreshold" \
    "$(percent "${totals[1]}" "${totals[0]}")" "$(percent "${totals[3]}" "${totals[2]}")" "$lowest" "$highest"
done
