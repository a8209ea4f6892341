# Sets kinora's results beside the truth of a simpedigree run.
#
#   awk -f compare.awk [-v mode=table|stats] truth.tsv kinora-output.txt
#
# truth.tsv: "mother child father father_sampled(yes/no)" per line, '#' lines
# skipped. kinora-output.txt: kinora's standard output; its result lines are
# mother, child, best, posterior, loci, margin and, with -n, significance
# (posterior lines start with a tab and are skipped).
#
# mode=table (default): one aligned line per pair and a summary line.
# mode=stats: one line for scripts, "pairs sampled found unsampled halfsib male
# other minFoundMargin medianFoundMargin maxUnsampledMargin withHalfsib" (the
# margins of the pairs whose true father ranks first, and of the pairs whose
# father is not sampled, NA where there are none; withHalfsib counts the pairs
# with an unsampled father that has another child in the truth table).
#
# A best candidate is a half-sibling when it is a child whose true father is
# the true father of the pair's child.
BEGIN { FS = "\t"; if (mode == "") mode = "table" }

FNR == NR {
  if ($0 ~ /^#/ || NF < 4) next
  split($0, word, /[ \t]+/)
  fatherOf[word[2]] = word[3]
  sampled[word[2]] = word[4]
  children[word[3]]++
  next
}

$1 == "" || $1 ~ /^#/ || NF < 6 { next }

{
  child = $2
  best = $3
  significance = NF >= 7 ? $7 : "-"
  pairs++
  if (!(child in fatherOf)) {
    verdict = "?"
  } else if (sampled[child] == "yes") {
    sampledPairs++
    verdict = best == fatherOf[child] ? "yes" : "no"
    if (verdict == "yes") foundMargin[++found] = $6 + 0
  } else {
    unsampledPairs++
    if (children[fatherOf[child]] > 1) withHalfsib++
    if (unsampledPairs == 1 || $6 + 0 > maxUnsampledMargin) maxUnsampledMargin = $6 + 0
    if ((best in fatherOf) && fatherOf[best] == fatherOf[child]) {
      verdict = "half-sib"
      halfsib++
    } else if (best ~ /^male/) {
      verdict = "no"
      male++
    } else {
      verdict = "no"
      other++
    }
  }
  if (mode == "table") {
    if (pairs == 1)
      printf "%-9s %-8s %-11s %-8s %-10s %-10s %6s %-10s %-12s %s\n", "mother", "child", "true_father",
             "sampled", "best", "posterior", "loci", "margin", "significance", "correct"
    printf "%-9s %-8s %-11s %-8s %-10s %-10s %6s %-10s %-12s %s\n", $1, child, fatherOf[child],
           sampled[child], best, $4, $5, $6, significance, verdict
  }
}

END {
  if (mode == "stats") {
    sortAscending(foundMargin, found)
    printf "%d %d %d %d %d %d %d ", pairs, sampledPairs, found, unsampledPairs, halfsib, male, other
    printf "%s %s %s %d\n", found ? foundMargin[1] : "NA", found ? median(foundMargin, found) : "NA",
           unsampledPairs ? maxUnsampledMargin : "NA", withHalfsib
  } else {
    printf "found the true father in %d of %d pairs whose father was sampled", found, sampledPairs
    printf " (%d pairs with an unsampled father)\n", unsampledPairs
  }
}

function sortAscending(values, n,    i, j, value) {
  for (i = 2; i <= n; i++) {
    value = values[i]
    for (j = i - 1; j >= 1 && values[j] > value; j--) values[j + 1] = values[j]
    values[j + 1] = value
  }
}

function median(sorted, n) {
  return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
}
