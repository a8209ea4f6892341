/*
 * Turns the command line into a RunOptions. fromCommandLine returns at once for -h, demands
 * exactly two positional arguments, and reads -f, -l, -n and -p leniently, with warnings. It then
 * records the flags and derives the mode from -s, -b and -L. Options that clash in that mode are
 * refused before the -L settings and -t are read strictly, so a wrong combination is reported even
 * when a setting's number is also malformed. Every strict refusal is a thrown String naming the
 * option, what it sets and the values it admits.
 */
#include "kinora/run/RunOptions.h"

#include "KESTO/CommandLine.h"
#include "KESTO/LenientNumber.h"

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

// A letter followed by a colon takes a value. m, b, s, h and L are bare flags.
const char* const OPTION_LETTERS = "e:f:n:l:p:w:t:mbshLE:P:C:R:k:d:I:O:";
// The letters accepted only with -L; checkCombinations names the first one present, in this order,
// in any other mode.
const char* const RELATIONSHIP_SETTINGS = "EPCRkdIO";

/** Two options that do not go together when the first one's mode runs, and why. */
struct Clash {
  // A clash fires only when the mode that runs equals this one, so the two -L clashes with -n
  // split between plain -L and -b -L.
  Mode mode;
  char modeOption;
  char other;
  const char* reason;
};

// -s runs the similarity matrix whatever else is given, -b runs instead of
// the father mode, and the options of the father mode have no effect in the
// similarity matrix; those precedences stay. The clashes below would
// otherwise be ignored without a word.
const Clash CLASHES[] = {
    {Mode::Similarity, 's', 'L', "-s prints the similarity matrix and -L ranks fathers"},
    {Mode::Similarity, 's', 'w', "the similarity matrix scores no candidate, so there is no sample size to write"},
    {Mode::BothParents, 'b', 'n', "the result lines of -b have no significance column"},
    {Mode::Relationship, 'L', 'n', "the calibration gives every pair its probability"},
    {Mode::ParentPairs, 'L', 'n', "the calibration gives every child its probability"},
};
// The upper bound of -t, also quoted in its message.
const int MAX_THREADS = 1024;

// Writes the letter over the '?' at index 8 of "option -?", giving e.g. "option -f" as the label
// the lenient reader puts in its warning.
int optionInt(const KESTO::CommandLine& commandLine, char letter, std::ostream& warnings) {
  char what[] = "option -?";
  what[8] = letter;
  return KESTO::lenientInt32(commandLine.optParm(letter), "kinora", what, warnings);
}

/** Whether text is a plain decimal number: an optional sign, digits with an optional fraction, an optional exponent. */
bool isPlainDecimal(const std::string& text) {
  // The whole text must match, so "1", "-0.5", ".5", "1." and "2e-3" pass while " 1", "0x1",
  // "inf", "nan" and empty text fail. The regex is static so it is built once.
  static const std::regex DECIMAL("[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?");
  return std::regex_match(text, DECIMAL);
}

/** Whether text is a whole number written with digits only. */
bool isPlainCount(const std::string& text) {
  // The 20-character limit keeps absurdly long digit strings away from strtoull; wholeNumber then
  // narrows the limit further.
  return !text.empty() && text.size() <= 20 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Builds, for example, option -E (mistyping rate) must be at least 0 and below 1, not "2". Callers
// throw the result.
KESTO::String outOfRange(char letter, const char* what, const char* range, const KESTO::String& text) {
  return KESTO::String("option -") + KESTO::String(1, letter) + " (" + what + ") must be " + range + ", not \"" + text +
         "\"";
}

// The options that are kinora's own (-t and the settings of -L) are read
// strictly: a mistyped number would silently change every call. Only a plain
// decimal number, without blanks, hexadecimal, inf or nan, is taken.
/**
 * A number of a setting of -L.
 * @param range  the admitted values as the message states them
 */
double settingDouble(const KESTO::CommandLine& commandLine, char letter, const char* what, double low, double high,
                     bool highIncluded, const char* range) {
  const KESTO::String& text = commandLine.optParm(letter);
  if (!isPlainDecimal(text)) throw outOfRange(letter, what, range, text);
  double value = std::strtod(text.c_str(), nullptr);
  // isfinite refuses text such as "1e999", which passes the pattern but reads as infinity.
  // highIncluded picks the upper end: -E admits 0 up to but not 1, while -P admits 1.
  bool inRange = std::isfinite(value) && value >= low && (highIncluded ? value <= high : value < high);
  if (!inRange) throw outOfRange(letter, what, range, text);
  return value;
}

/** A whole number of an option of ours, digits only, from low to high. */
unsigned long long wholeNumber(const KESTO::String& text, unsigned long long low, unsigned long long high,
                               bool& valid) {
  // Leading zeros are accepted, so "0005" reads as 5. Text that is not all digits returns 0 with
  // valid false.
  valid = isPlainCount(text);
  if (!valid) return 0;
  unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  // Requiring fewer than 20 digits caps the value at 9999999999999999999, below 2^64, so strtoull
  // never saturates into a value that would then pass the range check.
  valid = text.size() < 20 && low <= value && value <= high;
  return value;
}

unsigned long settingCount(const KESTO::CommandLine& commandLine, char letter, const char* what, unsigned long long low,
                           unsigned long long high, const char* range) {
  bool valid = false;
  unsigned long long value = wholeNumber(commandLine.optParm(letter), low, high, valid);
  if (!valid) throw outOfRange(letter, what, range, commandLine.optParm(letter));
  // The highs passed in (10000000 and 4294967295) fit a 32-bit unsigned long, so the narrowing
  // keeps the value.
  return static_cast<unsigned long>(value);
}

/** Throws for two given options that do not go together in the mode that runs. */
void checkCombinations(const KESTO::CommandLine& commandLine, Mode mode) {
  // For example, -b with -n runs BothParents and throws "option -n is not offered with -b: the
  // result lines of -b have no significance column".
  for (const Clash& clash : CLASHES)
    if (commandLine.option(clash.modeOption) && commandLine.option(clash.other) && clash.mode == mode)
      throw KESTO::String("option -") + KESTO::String(1, clash.other) + " is not offered with -" +
          KESTO::String(1, clash.modeOption) + ": " + clash.reason;
  // Both -L modes accept every setting; every other mode refuses the first one given.
  if (mode == Mode::Relationship || mode == Mode::ParentPairs) return;
  for (const char* letter = RELATIONSHIP_SETTINGS; *letter; ++letter)
    if (commandLine.option(*letter))
      throw KESTO::String("option -") + KESTO::String(1, *letter) + " is a setting of -L and is not offered without -L";
}

// A setting that is absent keeps its default. The mistyping rate lives in RunOptions itself, not
// in the calibration settings.
void readRelationshipSettings(const KESTO::CommandLine& commandLine, RunOptions& options) {
  CalibrationSettings& calibration = options.calibration;
  if (commandLine.option('E'))
    options.mistypingRate =
        settingDouble(commandLine, 'E', "mistyping rate", 0.0, 1.0, false, "at least 0 and below 1");
  if (commandLine.option('P'))
    calibration.proportionSampled =
        settingDouble(commandLine, 'P', "proportion of fathers sampled", 0.0, 1.0, true, "a number from 0 to 1");
  if (commandLine.option('C'))
    calibration.pseudoPairs = static_cast<int>(
        settingCount(commandLine, 'C', "calibration pseudo-pairs", 1, 10000000, "a whole number from 1 to 10000000"));
  if (commandLine.option('R'))
    calibration.recombinationRate = settingDouble(commandLine, 'R', "recombination rate, cM per Mb", 0.0, 1000000.0,
                                                  true, "a number from 0 to 1000000");
  if (commandLine.option('k'))
    calibration.pseudocount = static_cast<float>(
        settingDouble(commandLine, 'k', "pseudocount", 0.0, 1.0, true, "a number from 0 to 1, as given to genoprep"));
  if (commandLine.option('d'))
    calibration.seed =
        settingCount(commandLine, 'd', "calibration seed", 0, 4294967295ULL, "a whole number from 0 to 4294967295");
  // The -I and -O file names are taken whether or not the options are present; the two booleans
  // tell which ones count.
  options.readCalibration = commandLine.option('I');
  options.calibrationIn = commandLine.optParm('I');
  options.writeCalibration = commandLine.option('O');
  options.calibrationOut = commandLine.optParm('O');
}

}  // namespace

// Thrown on a wrong number of positional arguments, and also the start of helpText.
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

const char* RunOptions::optionLetters() { return OPTION_LETTERS; }

KESTO::String RunOptions::helpText() {
  return usageText() +
         "  more:  -h = print this text\n"
         "         -w <file> = write the sum and the count behind the mean sample size to file\n"
         "         -t N = threads to use (default: every CPU the process may use)\n"
         "         -L = father versus the most likely other relationship, with a calibrated probability;\n"
         "              with -b: parent pairs versus the other relationships the two may have to the child\n"
         "         -E X = with -L: mistyping rate (0.01)\n"
         "         -P X = with -L: proportion of fathers sampled (0.8); with -b -L: of children whose\n"
         "              two parents are both sampled; set it for your study\n"
         "         -C N = with -L: calibration pseudo-pairs (2000; pseudo-children with -b -L)\n"
         "         -R X = with -L: recombination rate in cM per Mb (1)\n"
         "         -k X = with -L: pseudocount the population file was converted with (0.01)\n"
         "         -d N = with -L: calibration seed (20231)\n"
         "         -O <file> = with -L: write the calibration to file\n"
         "         -I <file> = with -L: read the calibration from file instead of calibrating\n"
         "  with -b: the first file holds children; -f/-l select child records,\n"
         "         -e limits the candidate parent pairs, -m uses sites one candidate lacks;\n"
         "         -n is not offered; with -L, -m has no effect\n";
}

RunOptions RunOptions::fromCommandLine(int argc, char** argv, std::ostream& warnings) {
  KESTO::CommandLine commandLine(argc, argv, OPTION_LETTERS);
  RunOptions options;
  options.help = commandLine.option('h');
  // -h returns before the argument count is checked, so it works without any files.
  if (options.help) return options;
  if (commandLine.numArgs() != 2) throw usageText();
  options.pairsFile = commandLine.arg(0);
  options.populationFile = commandLine.arg(1);
  if (commandLine.option('f')) options.first = optionInt(commandLine, 'f', warnings);
  // X - 1 wraps like a 32-bit int for X = INT_MIN.
  if (commandLine.option('l'))
    options.last = static_cast<int>(static_cast<unsigned>(optionInt(commandLine, 'l', warnings)) - 1u);
  if (commandLine.option('n')) options.simulationCount = optionInt(commandLine, 'n', warnings);
  options.bothParents = commandLine.option('b');
  options.similarity = commandLine.option('s');
  options.useMotherMissing = commandLine.option('m');
  options.emitPosteriors = commandLine.option('p');
  // The count of -p is read only when -p is given; otherwise numContenders stays 0.
  if (options.emitPosteriors) options.numContenders = optionInt(commandLine, 'p', warnings);
  options.useEligibilityList = commandLine.option('e');
  options.eligibilityFile = commandLine.optParm('e');
  options.writeSampleSizes = commandLine.option('w');
  options.sampleSizeFile = commandLine.optParm('w');
  options.relationships = commandLine.option('L');
  // This must follow the flag assignments above, because mode() reads them. It runs before the
  // settings are parsed, so a setting given without -L is refused before its number is looked at.
  checkCombinations(commandLine, options.mode());
  if (options.relationships) readRelationshipSettings(commandLine, options);
  if (commandLine.option('t')) {
    bool valid = false;
    // The range 1 to 1024 refuses "0" and "2048". Keeping 0 out preserves 0 as the marker for no
    // -t.
    options.threads = static_cast<int>(wholeNumber(commandLine.optParm('t'), 1, MAX_THREADS, valid));
    if (!valid)
      throw KESTO::String("option -t needs a number of threads from 1 to ") + MAX_THREADS + ", not \"" +
          commandLine.optParm('t') + "\"";
  }
  return options;
}

Mode RunOptions::mode() const {
  if (similarity) return Mode::Similarity;
  // For example, -s -b -L runs Similarity, and -b -L runs ParentPairs.
  if (bothParents) return relationships ? Mode::ParentPairs : Mode::BothParents;
  if (relationships) return Mode::Relationship;
  return Mode::Father;
}
