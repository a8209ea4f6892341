# Tallies one kinora -b or kinora -b -L output against a simpedigree truth
# table, for bench/parent_pairs_accuracy.sh:
#
#   awk -f parent_pairs_tally.awk truth.tsv kinora-output.txt
#
# truth.tsv: "mother child father father_sampled [mother_sampled]" per line,
# '#' lines skipped; a missing mother_sampled column means the mother is
# sampled. A child's pair is sampled when both its parents are.
#
# kinora-output.txt: with -L a "#child<TAB>..." header names the columns, which
# are read by name (child, parent1, parent2, key, key_margin, p_parents,
# call); without it, the result lines of -b (child, parent1, parent2,
# posterior, sites, margin). Either parent may come first.
#
# Prints one line of counts:
#   children pairSampled firstRight strict strictRight relaxed relaxedRight
#   pairUnsampled pairUnsampledNone brierSum monotoneChecked falls
# firstRight: children whose pair is sampled and whose named pair is it;
# brierSum: the sum over the children of (p_parents - right)^2, p_parents NA
# read as 0; falls: the times p_parents falls from one child to the next when
# the children with a statistic min(key, key_margin) (the key alone when the
# margin is NA) and a p_parents are sorted by the statistic, ties by
# p_parents; monotoneChecked: how many children that sort holds. Without -L
# the counts of -L's columns are 0.
BEGIN { FS = "\t" }

FNR == NR {
  if ($0 ~ /^#/ || NF < 4) next
  motherOf[$2] = $1
  fatherOf[$2] = $3
  pairSampled[$2] = ($4 == "yes" && (NF < 5 || $5 == "yes"))
  next
}

/^#child\t/ {
  relationship = 1
  for (i = 1; i <= NF; i++) column[substr($i, $i ~ /^#/ ? 2 : 1)] = i
  next
}

$1 == "" || $1 ~ /^#/ || !($1 in fatherOf) { next }

relationship || NF == 6 { tally() }

function tally(    child, first, second, right, p, stat) {
  child = $1
  first = relationship ? $column["parent1"] : $2
  second = relationship ? $column["parent2"] : $3
  right = (first == motherOf[child] && second == fatherOf[child]) ||
          (first == fatherOf[child] && second == motherOf[child])
  children++
  if (pairSampled[child]) {
    sampled++
    firstRight += right
  } else {
    unsampled++
  }
  if (!relationship) return
  if ($column["call"] == "strict") { strict++; strictRight += right }
  if ($column["call"] == "relaxed") { relaxed++; relaxedRight += right }
  if (!pairSampled[child] && $column["call"] == "none") unsampledNone++
  p = $column["p_parents"]
  brier += ((p == "NA" ? 0 : p) - right) ^ 2
  if (p == "NA" || $column["key"] == "NA") return
  stat = $column["key"] + 0
  if ($column["key_margin"] != "NA" && $column["key_margin"] + 0 < stat) stat = $column["key_margin"] + 0
  checked++
  statOf[checked] = stat
  pOf[checked] = p + 0
}

END {
  sortByStatistic()
  for (i = 2; i <= checked; i++) falls += pOf[i] < pOf[i - 1]
  printf "%d %d %d %d %d %d %d %d %d %.9f %d %d\n", children, sampled, firstRight, strict, strictRight, relaxed,
         relaxedRight, unsampled, unsampledNone, brier, checked, falls
}

# Insertion sort of (statOf, pOf) by statistic, then by p_parents.
function sortByStatistic(    i, j, s, p) {
  for (i = 2; i <= checked; i++) {
    s = statOf[i]
    p = pOf[i]
    for (j = i - 1; j >= 1 && (statOf[j] > s || (statOf[j] == s && pOf[j] > p)); j--) {
      statOf[j + 1] = statOf[j]
      pOf[j + 1] = pOf[j]
    }
    statOf[j + 1] = s
    pOf[j + 1] = p
  }
}
