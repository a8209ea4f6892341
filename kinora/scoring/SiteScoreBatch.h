#ifndef KINORA_SITESCOREBATCH_H
#define KINORA_SITESCOREBATCH_H

/**
 * Site scores gathered and computed together, so that their log-sums run
 * side by side (KESTO::guardedSumLogProbs27 on many arrays): each score has
 * the same bits as JointScorer::scoreSite gives it alone. The caller fills
 * the 27 terms of each site (JointScorer::termsAt), adds them, and takes the
 * scores in the order they were added, either into a running total or into
 * the place given with each.
 */
class SiteScoreBatch {
public:
  static const int CAPACITY = 16;

  /** The terms of the next site, for the caller to fill before add. */
  float* nextTerms() { return terms[count]; }

  /** Counts the terms just filled; true when the batch is full. */
  bool add() { return ++count == CAPACITY; }

  /** add, the score to be written to destination by writeScores. */
  bool add(float* destination) {
    destinations[count] = destination;
    return add();
  }

  /** total + score, one float addition per score in the order added; empties the batch. */
  float addTo(float total);

  /** Each score to the destination added with it; empties the batch. */
  void writeScores();

private:
  float terms[CAPACITY][27];
  float scores[CAPACITY];
  float* destinations[CAPACITY];
  int count = 0;

  void score();
};

#endif
