/*
 * Sets up BothParentsInference from the run options, with -m as the missing-parent rule, -p as the
 * posterior line count, and a progress line. It reads the children file through it, reports a file
 * with no record, then ends the run output.
 */
#include "kinora/bothparents/BothParentsMode.h"

#include <fstream>
#include <iostream>

#include "KESTO/FileError.h"
#include "kinora/bothparents/BothParentsInference.h"
#include "kinora/run/ProgressLine.h"

void BothParentsMode::run(const KESTO::String& childrenFile, KinReader& reader) {
  const RunOptions& options = context.getOptions();
  std::ifstream in;
  KESTO::openInput(in, childrenFile);
  BothParentsInference::Settings settings;
  settings.useMissingParent = options.useMotherMissing;
  // Without -p, no posterior lines follow the result lines, whatever numContenders holds.
  settings.posteriorLines = options.emitPosteriors ? options.numContenders : 0;
  ProgressLine progress;
  settings.progress = &progress;
  BothParentsInference inference(context.getPopulation(), context.getScorer(), context.getSiteValueCodes(),
                                 context.candidateParentPairs(), context.workers(), settings, std::cout);
  // Only the records first..last are inferred, but the count covers every record read.
  long long childrenRead =
      inference.inferChildren(in, reader, options.first, options.last, context.getSampleSizes(), childrenFile);
  KESTO::checkRead(in, childrenFile);
  // With -l 0 no record is read at all.
  if (childrenRead == 0 && options.last >= 0) reportNoChildren(std::cerr, childrenFile);
  context.writeRunEnd(std::cout, false);
}

void BothParentsMode::reportNoChildren(std::ostream& err, const KESTO::String& childrenFile) {
  err << "kinora: the children file " << childrenFile
      << " holds no individual record; with -b the first file holds one \"individual\" line per child, "
         "as the population file does"
      << std::endl;
}
