/*
 * Runs one kinora invocation. It parses the options, stores them in the shared RunContext and the
 * global NUM_CONTENDERS, refuses outputs that are inputs, loads the population and then dispatches
 * on the selected mode. Every mode is built from the same context, and father inference goes
 * through the FatherMode member constructed with it. Errors leave by throwing, and main otherwise
 * returns 0.
 */
#include "kinora/run/Application.h"

#include <iostream>
#include <vector>

#include "KESTO/FileIdentity.h"

#include "kinora/bothparents/BothParentsMode.h"
#include "kinora/parentpairs/ParentPairsMode.h"
#include "kinora/relationship/RelationshipMode.h"
#include "kinora/similarity/SimilarityMode.h"

// Starts at 1 and is overwritten by setOptions before any mode runs.
int NUM_CONTENDERS = 1;

// father is built from context, so context must stay declared before father: members are
// initialised in declaration order.
Application::Application() : context(RunOptions()), father(context) {}

int Application::main(int argc, char** argv) {
  RunOptions runOptions = RunOptions::fromCommandLine(argc, argv, std::cerr);
  // Help is printed and returned before any file is checked or read.
  if (runOptions.help) {
    std::cout << RunOptions::helpText() << std::flush;
    return 0;
  }
  // The options must be set first, since the context and every mode read them through getOptions.
  setOptions(runOptions);
  const RunOptions& options = context.getOptions();
  refuseOverwritingInputs(options);
  Mode mode = options.mode();
  // The generator type is checked only when the father mode simulates, and before the population
  // is loaded, so a failure comes early.
  if (mode == Mode::Father && options.simulationCount != 0) checkGeneratorType();
  KinReader reader;
  // The relationship mode reads the values as the file gives them.
  context.startUp(options.populationFile, reader, options.useEligibilityList, options.eligibilityFile,
                  mode == Mode::Relationship || mode == Mode::ParentPairs);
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
    case Mode::ParentPairs:
      ParentPairsMode(context, reader).run(std::cout);
      break;
    case Mode::Father:
      inferFather(options.pairsFile, reader, options.first, options.last, options.simulationCount);
      break;
  }
  return 0;
}

// File identities are compared rather than paths, so two names for one file are caught. Each
// output is checked against every input and every earlier output, so -w and -O naming one file is
// reported on -O.
void Application::refuseOverwritingInputs(const RunOptions& options) {
  struct NamedFile {
    KESTO::String what;
    KESTO::String path;
    KESTO::FileIdentity identity;
  };
  std::vector<NamedFile> outputs, inputs;
  auto addInput = [&inputs](const char* what, const KESTO::String& path) {
    inputs.push_back({what, path, KESTO::FileIdentity::of(path, true)});
  };
  addInput("the pairs file", options.pairsFile);
  addInput("the population file", options.populationFile);
  if (options.useEligibilityList) addInput("the eligibility list", options.eligibilityFile);
  if (options.readCalibration) addInput("the calibration file (-I)", options.calibrationIn);
  // -w is listed before -O; that order decides which of two clashing outputs the message names.
  if (options.writeSampleSizes)
    outputs.push_back({"-w", options.sampleSizeFile, KESTO::FileIdentity::of(options.sampleSizeFile)});
  if (options.writeCalibration)
    outputs.push_back({"-O", options.calibrationOut, KESTO::FileIdentity::of(options.calibrationOut)});
  for (size_t o = 0; o < outputs.size(); ++o) {
    std::vector<NamedFile> others = inputs;
    for (size_t earlier = 0; earlier < o; ++earlier)
      others.push_back({"the " + outputs[earlier].what + " file", outputs[earlier].path, outputs[earlier].identity});
    for (const NamedFile& other : others)
      if (outputs[o].identity.sameAs(other.identity))
        throw KESTO::String("Output file ") + outputs[o].path + " (" + outputs[o].what + ") is the same file as " +
            other.what + " " + other.path;
  }
}

void Application::setOptions(const RunOptions& runOptions) {
  // Replacing the whole options object sets every option the context and the modes read later.
  context.getOptions() = runOptions;
  // The global mirrors the -p option for code that reads it instead of the options.
  NUM_CONTENDERS = runOptions.numContenders;
}

void Application::inferBothParents(const KESTO::String& filename, KinReader& reader) {
  BothParentsMode(context).run(filename, reader);
}

// Both parameters are unused: the similarity mode reads the loaded population and takes the
// population file's name from the options.
void Application::outputSimilarityScore(const KESTO::String&, KinReader&) {
  SimilarityMode(context.getPopulation(), context.workers(), context.getOptions().populationFile).run(std::cout);
}

float Application::computeSScore(Individual& a, Individual& b) { return SimilarityMode::computeSScore(a, b); }
