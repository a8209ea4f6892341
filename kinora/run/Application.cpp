#include "kinora/run/Application.h"

#include <iostream>
#include <utility>
#include <vector>

#include "KESTO/FileIdentity.h"

#include "kinora/bothparents/BothParentsMode.h"
#include "kinora/relationship/RelationshipMode.h"
#include "kinora/similarity/SimilarityMode.h"

int NUM_CONTENDERS = 1;

Application::Application() : context(RunOptions()), father(context) {}

int Application::main(int argc, char** argv) {
  RunOptions runOptions = RunOptions::fromCommandLine(argc, argv, std::cerr);
  if (runOptions.help) {
    std::cout << RunOptions::helpText() << std::flush;
    return 0;
  }
  setOptions(runOptions);
  const RunOptions& options = context.getOptions();
  refuseOverwritingInputs(options);
  Mode mode = options.mode();
  if (mode == Mode::Father && options.simulationCount != 0) checkGeneratorType();
  KinReader reader;
  // The relationship mode reads the values as the file gives them.
  context.startUp(options.populationFile, reader, options.useEligibilityList, options.eligibilityFile,
                  mode == Mode::Relationship);
  switch (mode) {
    case Mode::Similarity:
      outputSimilarityScore(options.pairsFile, reader);
      break;
    case Mode::BothParents:
      inferBothParents(options.pairsFile, reader);
      break;
    case Mode::Relationship:
      RelationshipMode(context, reader).run(std::cout);
      break;
    case Mode::Father:
      inferFather(options.pairsFile, reader, options.first, options.last, options.simulationCount);
      break;
  }
  return 0;
}

void Application::refuseOverwritingInputs(const RunOptions& options) {
  if (!options.writeSampleSizes) return;
  KESTO::FileIdentity output = KESTO::FileIdentity::of(options.sampleSizeFile);
  std::vector<std::pair<const char*, KESTO::String>> inputs = {{"the pairs file", options.pairsFile},
                                                               {"the population file", options.populationFile}};
  if (options.useEligibilityList) inputs.push_back({"the eligibility list", options.eligibilityFile});
  for (const auto& input : inputs)
    if (output.sameAs(KESTO::FileIdentity::of(input.second, true)))
      throw KESTO::String("Output file ") + options.sampleSizeFile + " (-w) is the same file as " + input.first + " " +
          input.second;
}

void Application::setOptions(const RunOptions& runOptions) {
  context.getOptions() = runOptions;
  NUM_CONTENDERS = runOptions.numContenders;
}

void Application::inferBothParents(const KESTO::String& filename, KinReader& reader) {
  BothParentsMode(context).run(filename, reader);
}

void Application::outputSimilarityScore(const KESTO::String&, KinReader&) {
  SimilarityMode(context.getPopulation(), context.workers(), context.getOptions().populationFile).run(std::cout);
}

float Application::computeSScore(Individual& a, Individual& b) { return SimilarityMode::computeSScore(a, b); }
