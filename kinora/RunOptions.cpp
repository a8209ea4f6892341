/*
 * Turns the command line into RunOptions. With -h nothing else is read; otherwise exactly two
 * arguments, the pairs file and the population file, are required, or the usage text is thrown as
 * a KESTO::String. Numeric option parameters go through optionInt, and flags are copied as they
 * stand.
 */
#include "kinora/RunOptions.h"

#include "KESTO/CommandLine.h"
#include "KESTO/LenientNumber.h"

namespace {

// The letters followed by a colon are the ones whose parameter is read through optParm below.
const char* const OPTION_LETTERS = "e:f:n:l:p:w:mbsh";

int optionInt(const KESTO::CommandLine& commandLine, char letter, std::ostream& warnings) {
  // Index 8 is the question mark, so -f gives the label "option -f".
  char what[] = "option -?";
  what[8] = letter;
  return KESTO::lenientInt32(commandLine.optParm(letter), "kinora", what, warnings);
}

}  // namespace

KESTO::String RunOptions::usageText() {
  return KESTO::String(
      "\n"
      "kinora [options] <pairs.txt> <population.txt>\n"
      "  where: -e <*.txt> = use mating eligibility list\n"
      "         -f X = start at index X (\"first\")\n"
      "         -l X = end at index X-1 inclusive (\"last\")\n"
      "         -m = use loci missing by mother\n"
      "         -b = infer both the mother and the father\n"
      "         -p X = emit posteriors of top contenders (\"NUM_CONTENDERS\")\n"
      "         -s = output similarity score\n"
      "         -n X = number of permutations used to compute a p value\n"
      "\t\n");
}

KESTO::String RunOptions::helpText() {
  return usageText() +
         "  more:  -h = print this text\n"
         "         -w <file> = write the sum and the count behind the mean sample size to file\n";
}

RunOptions RunOptions::fromCommandLine(int argc, char** argv, std::ostream& warnings) {
  KESTO::CommandLine commandLine(argc, argv, OPTION_LETTERS);
  RunOptions options;
  options.help = commandLine.option('h');
  // Help is handled before the argument count is checked, so kinora -h needs no files.
  if (options.help) return options;
  if (commandLine.numArgs() != 2) throw usageText();
  options.pairsFile = commandLine.arg(0);
  options.populationFile = commandLine.arg(1);
  // -f X sets first to X as given, while -l X below stores X - 1: -l 10 makes last 9, and -l 0
  // makes last -1.
  if (commandLine.option('f')) options.first = optionInt(commandLine, 'f', warnings);
  // X - 1 wraps like a 32-bit int for X = INT_MIN.
  if (commandLine.option('l'))
    options.last = static_cast<int>(static_cast<unsigned>(optionInt(commandLine, 'l', warnings)) - 1u);
  if (commandLine.option('n')) options.simulationCount = optionInt(commandLine, 'n', warnings);
  options.bothParents = commandLine.option('b');
  options.similarity = commandLine.option('s');
  options.useMotherMissing = commandLine.option('m');
  options.emitPosteriors = commandLine.option('p');
  if (options.emitPosteriors) options.numContenders = optionInt(commandLine, 'p', warnings);
  options.useEligibilityList = commandLine.option('e');
  options.eligibilityFile = commandLine.optParm('e');
  options.writeSampleSizes = commandLine.option('w');
  options.sampleSizeFile = commandLine.optParm('w');
  return options;
}
