#!/usr/bin/env bash
# Runs genoprep, makepairs and kinora (the relationship mode, then the default
# father mode) on the bundled example and sets each result beside the truth.
#
#   examples/run.sh <build-dir> [work-dir]
#
# The files are made in work-dir (kept) or in a temporary directory (removed
# at the end).
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: examples/run.sh <build-dir> [work-dir]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
for program in genoprep/genoprep kinora/kinora tools/makepairs; do
  if [ ! -x "$build/$program" ]; then
    echo "examples/run.sh: $build/$program is missing; build the project first" >&2
    exit 2
  fi
done
if [ $# -eq 2 ]; then
  mkdir -p "$2"
  work=$(cd "$2" && pwd)
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
cd "$work"

step() { printf '\n$ %s\n' "$*"; }

echo "Example: 40 mothers with one child each, 40 candidate males, 3,000 sites, 2x mean depth;"
echo "the fathers of some children are not sampled (see $here/truth.tsv)."

# genoprep writes chrom.txt into the current directory, hence the cd above.
step genoprep simulated.vcf.gz 0.01 population.txt . . .
"$build/genoprep/genoprep" "$here/simulated.vcf.gz" 0.01 population.txt . . .

step makepairs -o pairs.txt mother-child.tsv population.txt
"$build/tools/makepairs" -o pairs.txt "$here/mother-child.tsv" population.txt

# The relationship mode, without an eligibility list: every other mother,
# every child and every male is a candidate. The sites were simulated
# unlinked, hence the recombination rate that lets close sites recombine freely.
step kinora -L -R 1000000 pairs.txt population.txt '>' relationships.txt
echo "(relationship mode: each pair is called strict, relaxed or none; a few seconds)"
"$build/kinora/kinora" -L -R 1000000 pairs.txt population.txt > relationships.txt
echo
awk -f "$here/compare.awk" "$here/truth.tsv" relationships.txt

# The default father mode ranks the candidates by a per-site score and makes
# no call: here only the listed mates (-e), with the significance column.
step kinora -e eligible.txt -n 20 pairs.txt population.txt '>' results.txt
echo "(the significance column from 20 simulated populations takes about half a minute)"
"$build/kinora/kinora" -e "$here/eligible.txt" -n 20 pairs.txt population.txt > results.txt
echo
awk -f "$here/compare.awk" "$here/truth.tsv" results.txt

# Without -e every other member of the population is a candidate: when the true
# father is not sampled, his other children (half-siblings of the child) share
# half his alleles and usually rank first.
step kinora pairs.txt population.txt '>' results-all.txt
"$build/kinora/kinora" pairs.txt population.txt > results-all.txt
awk -v mode=stats -f "$here/compare.awk" "$here/truth.tsv" results-all.txt | {
  read -r _ sampled found unsampled halfsib male other _ _ _ withHalfsib
  echo "without -e: found the true father in $found of $sampled pairs whose father was sampled;"
  echo "  of the $unsampled pairs with an unsampled father ($withHalfsib with a half-sibling in the sample),"
  echo "  $halfsib have a half-sibling of the child as best candidate, $male a male and $other someone else"
}
if [ $# -eq 2 ]; then
  echo
  echo "files in $work"
fi
