# Sets kinora's results beside the truth of a simpedigree run.
#
#   awk -f compare.awk [-v mode=table|stats] truth.tsv kinora-output.txt
#
# truth.tsv: "mother child father father_sampled(yes/no)" per line, '#' lines
# skipped. kinora-output.txt: kinora's standard output in any of its modes,
# told apart by its lines:
#   relationship (-L): a header line "#mother<TAB>child<TAB>..." names the
#     columns; they are read by those names (child, best, call and the per-pair
#     probability, p_father or confidence);
#   both parents (-b): the first column is a child of the truth table; then the
#     two parents, posterior, loci, margin;
#   father (default): mother, child, best, posterior, loci, margin and, with -n,
#     significance.
# Lines starting with a tab (posterior or candidate lines) are skipped.
#
# mode=table (default): one aligned line per pair and a summary line. A pair
# whose father is not sampled has no right answer: "n/a (father not sampled)",
# unless the relationship mode calls a father for it (then "no").
# mode=stats: one line of counts for scripts and tests:
#   father:       "pairs sampled found unsampled halfsib male other minFoundMargin
#                  medianFoundMargin maxUnsampledMargin withHalfsib" (the margins
#                  of the pairs whose true father ranks first, and of the pairs
#                  whose father is not sampled, NA where there are none;
#                  withHalfsib counts the pairs with an unsampled father that
#                  has another child in the truth table)
#   relationship: "relationship pairs sampled first unsampled uncalled strict
#                  strictRight relaxed relaxedRight" (first: true father ranks
#                  first; uncalled: unsampled father and call none)
#   both:         "both children sampled parentsFound unsampled motherWithEmpty"
#                  (motherWithEmpty: unsampled father, best pair the mother and
#                  emptygenotype)
#
# A best candidate is a half-sibling when it is a child whose true father is
# the true father of the pair's child.
BEGIN { FS = "\t"; if (mode == "") mode = "table" }

FNR == NR {
  if ($0 ~ /^#/ || NF < 4) next
  split($0, word, /[ \t]+/)
  motherOf[word[2]] = word[1]
  fatherOf[word[2]] = word[3]
  sampled[word[2]] = word[4]
  children[word[3]]++
  next
}

/^#mother\t/ {
  kind = "relationship"
  for (i = 1; i <= NF; i++) column[substr($i, $i ~ /^#/ ? 2 : 1)] = i
  probability = ("p_father" in column) ? "p_father" : "confidence"
  next
}

$1 == "" || $1 ~ /^#/ || NF < 6 { next }

{
  if (kind == "") kind = ($1 in fatherOf) ? "both" : "father"
  pairs++
  if (kind == "relationship") relationshipLine()
  else if (kind == "both") bothLine()
  else fatherLine()
}

function fatherLine(    child, best, significance, verdict) {
  child = $2
  best = $3
  significance = NF >= 7 ? $7 : "-"
  if (!(child in fatherOf)) {
    verdict = "?"
  } else if (sampled[child] == "yes") {
    sampledPairs++
    verdict = best == fatherOf[child] ? "yes" : "no"
    if (verdict == "yes") foundMargin[++found] = $6 + 0
  } else {
    unsampledPairs++
    verdict = "n/a (father not sampled)"
    if (children[fatherOf[child]] > 1) withHalfsib++
    if (unsampledPairs == 1 || $6 + 0 > maxUnsampledMargin) maxUnsampledMargin = $6 + 0
    if ((best in fatherOf) && fatherOf[best] == fatherOf[child]) {
      verdict = "n/a (father not sampled; best is a half-sib)"
      halfsib++
    } else if (best ~ /^male/) {
      male++
    } else {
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

function relationshipLine(    child, best, call, right, verdict) {
  child = $column["child"]
  best = $column["best"]
  call = $column["call"]
  right = (child in fatherOf) && best == fatherOf[child]
  if (call == "strict") { strict++; strictRight += right }
  if (call == "relaxed") { relaxed++; relaxedRight += right }
  if (!(child in fatherOf)) {
    verdict = "?"
  } else if (sampled[child] == "yes") {
    sampledPairs++
    first += right
    verdict = call == "none" ? (right ? "not called (best is the father)" : "not called") : (right ? "yes" : "no")
  } else {
    unsampledPairs++
    uncalled += call == "none"
    verdict = call == "none" ? "n/a (father not sampled)" : "no (father not sampled, but called)"
  }
  if (mode == "table") {
    if (pairs == 1)
      printf "%-9s %-8s %-11s %-8s %-10s %-8s %-11s %s\n", "mother", "child", "true_father", "sampled", "best",
             "call", probability, "correct"
    printf "%-9s %-8s %-11s %-8s %-10s %-8s %-11s %s\n", $column["mother"], child, fatherOf[child], sampled[child],
           best, call, $column[probability], verdict
  }
}

function bothLine(    child, mother, father, parents, verdict) {
  child = $1
  mother = motherOf[child]
  father = fatherOf[child]
  parents = ($2 == mother && $3 == father) || ($3 == mother && $2 == father)
  if (sampled[child] == "yes") {
    sampledPairs++
    parentsFound += parents
    verdict = parents ? "yes" : "no"
  } else {
    unsampledPairs++
    verdict = "n/a (father not sampled)"
    if (($2 == mother && $3 == "emptygenotype") || ($3 == mother && $2 == "emptygenotype")) {
      motherWithEmpty++
      verdict = "yes (mother and an unsampled mate)"
    }
  }
  if (mode == "table") {
    if (pairs == 1)
      printf "%-8s %-11s %-11s %-8s %-11s %-11s %-10s %6s %-10s %s\n", "child", "true_mother", "true_father",
             "sampled", "parent1", "parent2", "posterior", "loci", "margin", "correct"
    printf "%-8s %-11s %-11s %-8s %-11s %-11s %-10s %6s %-10s %s\n", child, mother, father, sampled[child], $2, $3,
           $4, $5, $6, verdict
  }
}

END {
  if (kind == "relationship") relationshipSummary()
  else if (kind == "both") bothSummary()
  else fatherSummary()
}

function fatherSummary() {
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

function relationshipSummary() {
  if (mode == "stats") {
    printf "relationship %d %d %d %d %d %d %d %d %d\n", pairs, sampledPairs, first, unsampledPairs, uncalled,
           strict, strictRight, relaxed, relaxedRight
  } else {
    printf "%d strict calls (%d name the true father), %d relaxed (%d);", strict, strictRight, relaxed, relaxedRight
    printf " %d of %d pairs with an unsampled father called none\n", uncalled, unsampledPairs
  }
}

function bothSummary() {
  if (mode == "stats") {
    printf "both %d %d %d %d %d\n", pairs, sampledPairs, parentsFound, unsampledPairs, motherWithEmpty
  } else {
    printf "found both true parents of %d of %d children whose father was sampled", parentsFound, sampledPairs
    printf " (%d children with an unsampled father)\n", unsampledPairs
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
