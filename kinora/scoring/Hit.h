#ifndef KINORA_HIT_H
#define KINORA_HIT_H

/** One ranked candidate father of a mother-child pair. */
struct Hit {
  float score;  ///< finite score of the candidate (CandidateScoring)
  int index;    ///< population index of the candidate
  int count;    ///< number of loci behind the score
};

#endif
