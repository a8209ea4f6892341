#ifndef KINORA_FAMILYCOUNTS_H
#define KINORA_FAMILYCOUNTS_H

/**
 * How many close relatives of a real child, other than its best pair's two
 * members, are among the candidates, read from each candidate's
 * parent-child scores against the child: best-fitting relationship second
 * degree, full sib or parent-offspring with a LOD of at least MIN_LOD. A
 * parent-offspring fit outside the best pair is counted as an offspring of
 * the child. The calibration plants as many in its pseudo-children.
 */
struct FamilyCounts {
  static constexpr double MIN_LOD = 3.0;

  int secondDegree = 0;
  int fullSibs = 0;
  int offspring = 0;
};

#endif
