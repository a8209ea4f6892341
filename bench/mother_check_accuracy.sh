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
# at 1 cM/Mb, pseudocount 0.01. In each study a share SWAP (default 0.05) of
# the mother-child rows, drawn with the study's seed, get another stated
# mother:
#   another female: any other mother of the table but the child itself and
#     the child's own daughters (a daughter is the child's offspring, which a
#     parent-offspring check cannot tell from her mother);
#   grandmother: as many rows, drawn among the second generation's, get the
#     child's grandmother (a second-degree relative: the hardest case).
# Besides the share of swapped and of true mothers called doubtful, the table
# gives the share of true mothers below the simulated true mothers' 1 %
# quantile itself (before the margin): about 1 % when the calibration's
# mothers spread like the study's. SITES overrides the site counts (default
# "5000 20000"), CALIBRATION the -C of kinora (default 2000). Prints one
# Markdown table; the default grid takes about twenty minutes on a 2-core
# machine.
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

# mother-child.tsv -> stated-<kind>.tsv (the table with some mothers swapped)
# and swapped-<kind>.tsv (child, stated mother, true mother of every swapped
# row), kind "female" or "grandmother".
swapMothers() {
  awk -v share="$swapShare" -v seed="$1" -v kind="$2" -v OFS='\t' '
    BEGIN { srand(seed) }
    /^#/ { header = $0; next }
    NF >= 2 { n++; mother[n] = $1; child[n] = $2; isMother[$1] = 1; ofMother[$1] = ofMother[$1] " " $2 " " }
    END {
      for (i = 1; i <= n; i++) motherOf[child[i]] = mother[i]
      for (i = 1; i <= n; i++) if (mother[i] in motherOf) grandchildren++
      print header > ("stated-" kind ".tsv")
      for (m in isMother) females[++f] = m
      for (i = 1; i <= n; i++) {
        stated = mother[i]
        if (kind == "female" && rand() < share) {
          do stated = females[1 + int(rand() * f)]
          while (stated == mother[i] || stated == child[i] || index(ofMother[child[i]], " " stated " "))
        } else if (kind == "grandmother" && (mother[i] in motherOf) && rand() < share * n / grandchildren) {
          stated = motherOf[mother[i]]
        }
        if (stated != mother[i]) print child[i], stated, mother[i] > ("swapped-" kind ".tsv")
        print stated, child[i] > ("stated-" kind ".tsv")
      }
    }' mother-child.tsv
  touch "swapped-$2.tsv"
}

# swapped.tsv, the mother threshold and a kinora -L output -> "swapped
# swappedDoubtful true trueDoubtful trueBelowQuantile lowestTrueKey highestSwappedKey"
tally() {
  awk -F'\t' -v threshold="$2" '
    BEGIN { quantile = threshold > 0 ? 2 * threshold : threshold / 2 }
    NR == FNR { swapped[$1] = 1; next }
    /^#/ || $1 == "" || $14 == "NA" { next }
    {
      doubtful = ($14 == "doubtful")
      if ($2 in swapped) {
        s++; sd += doubtful
        if (s == 1 || $13 > highest) highest = $13
      } else {
        t++; td += doubtful; tq += ($13 < quantile)
        if (t == 1 || $13 < lowest) lowest = $13
      }
    }
    END { printf "%d %d %d %d %d %s %s\n", s, sd, t, td, tq, (t ? lowest : "NA"), (s ? highest : "NA") }' "$1" "$3"
}

percent() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.1f%% (%d/%d)", 100 * a / b, a, b }'; }

lower() { awk -v x="$1" -v y="$2" 'BEGIN { print x == "NA" ? y : y == "NA" ? x : (x + 0 < y + 0 ? x : y) }'; }
higher() { awk -v x="$1" -v y="$2" 'BEGIN { print x == "NA" ? y : y == "NA" ? x : (x + 0 > y + 0 ? x : y) }'; }

echo "| sites | stated instead of the mother | mother threshold (lowest / highest) | swapped mothers called doubtful | true mothers called doubtful | true mothers below the 1 % quantile itself | lowest key of a true mother | highest key of a swapped mother |"
echo "|---|---|---|---|---|---|---|---|"
for sites in $sitesList; do
  gap=$((1000000000 / sites))
  for replicate in $(seq 1 "$replicates"); do
    mkdir -p "study$replicate"
    (cd "study$replicate" &&
      "$build/tools/simpedigree" --sites "$sites" --mothers 40 --males 8 --generations 2 --linked 1 \
        --chromosomes 10 --gap "$gap" --depth "$depth" --unsampled 0.2 --seed "$replicate" \
        --vcf sim.vcf --truth truth.tsv --pairs mother-child.tsv &&
      "$build/genoprep/genoprep" sim.vcf 0.01 population.txt . . . > /dev/null)
  done
  for kind in female grandmother; do
    totals=(0 0 0 0 0)
    lowest=NA highest=NA lowThreshold=NA highThreshold=NA
    for replicate in $(seq 1 "$replicates"); do
      (cd "study$replicate" &&
        swapMothers "$replicate" "$kind" &&
        "$build/tools/makepairs" -o "pairs-$kind.txt" "stated-$kind.tsv" population.txt 2> /dev/null &&
        "$build/kinora/kinora" -L -C "$calibration" -O "calibration-$kind.txt" "pairs-$kind.txt" population.txt \
          > "relationships-$kind.txt" 2> /dev/null)
      threshold=$(awk -F'\t' '$1 == "mother" { print $2 }' "study$replicate/calibration-$kind.txt")
      read -r -a counts <<< "$(tally "study$replicate/swapped-$kind.tsv" "$threshold" \
        "study$replicate/relationships-$kind.txt")"
      for k in 0 1 2 3 4; do totals[$k]=$((totals[k] + counts[k])); done
      lowest=$(lower "$lowest" "${counts[5]}")
      highest=$(higher "$highest" "${counts[6]}")
      lowThreshold=$(lower "$lowThreshold" "$threshold")
      highThreshold=$(higher "$highThreshold" "$threshold")
    done
    name=$([ "$kind" = female ] && echo "another female" || echo "the grandmother")
    printf '| %s | %s | %.3g / %.3g | %s | %s | %s | %.3g | %.3g |\n' "$sites" "$name" "$lowThreshold" \
      "$highThreshold" "$(percent "${totals[1]}" "${totals[0]}")" "$(percent "${totals[3]}" "${totals[2]}")" \
      "$(percent "${totals[4]}" "${totals[2]}")" "$lowest" "$highest"
  done
done
