#ifndef KINORA_BOTHPARENTSMODE_H
#define KINORA_BOTHPARENTSMODE_H

#include <ostream>

#include "KESTO/String.h"
#include "kinora/run/RunContext.h"
#include "popfile/KinReader.h"

/**
 * Both-parents inference (-b) over a file of children: each child's
 * candidate parent pairs are ranked (see BothParentsInference), then the
 * mean sample size is printed.
 */
class BothParentsMode {
public:
  /** @param context started up: population loaded and converted to the log scale, IDs indexed */
  explicit BothParentsMode(RunContext& context) : context(context) {}

  /** Ranks the candidate parent pairs of each child of the file (the records first..last). */
  void run(const KESTO::String& childrenFile, KinReader& reader);

  /** Says that a children file holds no individual record. */
  static void reportNoChildren(std::ostream& err, const KESTO::String& childrenFile);

private:
  RunContext& context;
};

#endif
