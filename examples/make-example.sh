#!/usr/bin/env bash
# Makes the bundled example again (the same files, bit for bit, with the same
# zlib): examples/make-example.sh <build-dir>
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: examples/make-example.sh <build-dir>" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
simpedigree="$1/tools/simpedigree"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$simpedigree" --sites 3000 --mothers 40 --males 40 --offspring 1 --unsampled 0.2 \
    --depth 2 --error 0.01 --alpha 1 --beta 1 --chromosomes 1 --gap 1000 --seed 1 \
    --vcf "$work/simulated.vcf" --truth "$here/truth.tsv" --pairs "$here/mother-child.tsv"
bgzip -c "$work/simulated.vcf" > "$here/simulated.vcf.gz"

# Eligible mates: every mother with every sampled male. The other mothers are
# female and the children belong to the next generation, so neither can have
# fathered a child.
awk -F '\t' '/^#CHROM/ {
  for (i = 10; i <= NF; i++) {
    if ($i ~ /^mother/) mothers[++m] = $i
    if ($i ~ /^male/) males[++n] = $i
  }
  for (a = 1; a <= m; a++) for (b = 1; b <= n; b++) print mothers[a] "\t" males[b]
  exit
}' "$work/simulated.vcf" > "$here/eligible.txt"
