#include "kinora/bothparents/BothParentsMode.h"

#include <fstream>
#include <iostream>

#include "KESTO/FileError.h"
#include "kinora/bothparents/BothParentsInference.h"

void BothParentsMode::run(const KESTO::String& childrenFile, KinReader& reader) {
  const RunOptions& options = context.getOptions();
  std::ifstream in;
  KESTO::openInput(in, childrenFile);
  BothParentsInference::Settings settings;
  settings.useMissingParent = options.useMotherMissing;
  settings.posteriorLines = options.emitPosteriors ? options.numContenders : 0;
  BothParentsInference inference(context.getPopulation(), context.getScorer(), context.getSiteValueCodes(),
                                 context.candidateParentPairs(), context.workers(), settings, std::cout);
  inference.inferChildren(in, reader, options.first, options.last, context.getSampleSizes());
  KESTO::checkRead(in, childrenFile);
  context.writeRunEnd(std::cout, false);
}
