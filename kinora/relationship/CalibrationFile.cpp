/*
 * Writes a calibration summary to a tab-separated text file and reads it back, refusing any file
 * whose recorded mode, settings or population fingerprint differ from the current run. write emits
 * a fixed header line, then one key-tab-values line per setting and result, then one block line
 * per isotonic block. read checks the header, gathers every later line into Fields, runs
 * checkIdentity before reading any result, and then rebuilds the summary. Numbers go through
 * number(), whose digits read back to the same bits, so checkSetting's exact equality holds for a
 * file made with the same settings.
 */
#include "kinora/relationship/CalibrationFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "KESTO/FileError.h"

namespace {

// The number after the tab changes whenever what is calibrated changes, so
// that a file made by another version is refused rather than read wrongly.
const char* const HEADER_START = "#kinora relationship calibration\t";
// read requires exactly this line; a first line that only starts with HEADER_START is reported as
// another version rather than as a foreign file.
const char* const HEADER = "#kinora relationship calibration\t3";
const char* const NO_LIST = "none";
// Indexed by CalibrationFile::Kind, so the order must follow FATHERS, PARENT_PAIRS; KIND_MODES
// gives, for the same index, the options named when the mode differs.
const char* const KIND_NAMES[] = {"fathers", "parent-pairs"};
const char* const KIND_MODES[] = {"-L", "-b -L"};

/** @return value with the fewest digits (15 to 17) that read back to the same bits; NA for NaN. */
std::string number(double value) {
  if (std::isnan(value)) return "NA";
  char text[40];
  // Stops at the first precision whose text parses back to exactly value; 17 significant digits
  // always round-trip a double, so the loop ends with an exact text. Example: 0.1 already reads
  // back at 15 digits and is written as "0.1".
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

// Each value is preceded by a tab, so the result can be appended directly after a key such as
// "block".
std::string numbers(const std::vector<double>& values) {
  std::string text;
  for (double value : values) text += "\t" + number(value);
  return text;
}

/** The lines of a calibration file by their first field; block lines in order. */
class Fields {
public:
  Fields(const KESTO::String& fileName) : fileName(fileName) {}

  // Splits on tabs, taking the first field as the key and the rest as its values. An empty line
  // yields no fields and is skipped. A repeated key other than block keeps only its last line,
  // while block lines accumulate in file order.
  void add(const std::string& line) {
    std::vector<std::string> parts;
    std::istringstream split(line);
    std::string part;
    while (std::getline(split, part, '\t')) parts.push_back(part);
    if (parts.empty()) return;
    std::string key = parts[0];
    parts.erase(parts.begin());
    if (key == "block")
      blocks.push_back(parts);
    else
      byKey[key] = parts;
  }

  const std::vector<std::string>& values(const std::string& key) const {
    auto found = byKey.find(key);
    // Every key that checkIdentity and read ask for is required, so a truncated file is refused as
    // damaged.
    if (found == byKey.end()) throw malformed("it has no " + key + " line");
    return found->second;
  }

  const std::string& text(const std::string& key) const {
    const std::vector<std::string>& all = values(key);
    if (all.size() != 1) throw malformed("its " + key + " line does not hold one value");
    return all[0];
  }

  double real(const std::string& key) const { return toDouble(text(key), key); }

  std::vector<double> reals(const std::string& key) const {
    std::vector<double> result;
    for (const std::string& value : values(key)) result.push_back(toDouble(value, key));
    return result;
  }

  double toDouble(const std::string& value, const std::string& key) const {
    // NA is what number() writes for NaN; other NaN spellings are refused below, so NaN only
    // enters through NA.
    if (value == "NA") return std::nan("");
    char* end = nullptr;
    // errno is reset so that only a range error from this strtod call makes the value refused.
    errno = 0;
    double parsed = std::strtod(value.c_str(), &end);
    // end must reach the terminator, so trailing text such as "1.5x" is refused; an empty value is
    // refused because strtod then parses nothing.
    if (value.empty() || *end != '\0' || errno != 0 || std::isnan(parsed))
      throw malformed("its " + key + " value \"" + value + "\" is not a number");
    return parsed;
  }

  KESTO::String malformed(const std::string& what) const {
    return KESTO::String("calibration file " + fileName + " is damaged: " + what);
  }

  // Public so that readBlocks can walk the block lines in the order they were written.
  std::vector<std::vector<std::string>> blocks;

private:
  KESTO::String fileName;
  std::map<std::string, std::vector<std::string>> byKey;
};

// Compares exactly: number() writes digits that read back to the same bits, so a file made with
// the same setting matches.
void checkSetting(const KESTO::String& fileName, const char* what, double found, double expected) {
  if (found == expected) return;
  throw KESTO::String("calibration file " + fileName + " was made with " + what + " " + number(found) +
                      ", this run has " + number(expected) + "; calibrate again or give the same setting");
}

void checkPopulation(const KESTO::String& fileName, bool same, const std::string& what) {
  if (same) return;
  throw KESTO::String("calibration file " + fileName + " was made for another population: " + what);
}

// The checks run in this order: mode, then the settings, then members, IDs, sites, positions and
// eligibility. The first mismatch throws, so the message names only the first difference found.
void checkIdentity(const KESTO::String& fileName, const Fields& fields, const CalibrationFile::Identity& expected) {
  const std::string& kind = fields.text("mode");
  if (kind != KIND_NAMES[expected.kind])
    throw KESTO::String("calibration file " + fileName + " was not made by " + KIND_MODES[expected.kind] +
                        "; calibrate again with the options of this run");
  const CalibrationSettings& settings = expected.settings;
  checkSetting(fileName, "-P", fields.real("sampled"), settings.proportionSampled);
  checkSetting(fileName, "-C", fields.real("pseudo-pairs"), settings.pseudoPairs);
  checkSetting(fileName, "-R", fields.real("rate"), settings.recombinationRate);
  checkSetting(fileName, "-k", fields.real("pseudocount"), settings.pseudocount);
  // The seed is read as a double and compared with the run's seed converted to double.
  checkSetting(fileName, "-d", fields.real("seed"), static_cast<double>(settings.seed));
  checkSetting(fileName, "-E", fields.real("mistyping"), expected.mistypingRate);
  checkSetting(fileName, "read error", fields.real("read-error"), settings.readError);
  const double members = fields.real("members");
  checkPopulation(fileName, members == expected.members,
                  "it has " + number(members) + " members, this one " + std::to_string(expected.members));
  // Hashes are compared as text, so the file's value must equal the 16 hex digits
  // CalibrationFile::hash gives for this run.
  checkPopulation(fileName, fields.text("ids") == expected.idsHash, "the members' IDs differ");
  const double sites = fields.real("sites");
  checkPopulation(fileName, sites == expected.sites,
                  "it has " + number(sites) + " sites, this one " + std::to_string(expected.sites));
  checkPopulation(fileName, fields.text("positions") == expected.positionsHash, "the sites' positions differ");
  const std::string& eligibility = fields.text("eligibility");
  // Comparing each side with NO_LIST lets the message say whether the file or the run lacks a
  // list.
  if (eligibility != expected.eligibilityHash)
    throw KESTO::String("calibration file " + fileName + " was made " +
                        (eligibility == NO_LIST ? "without an eligibility list" : "with another eligibility list") +
                        ", this run has " + (expected.eligibilityHash == NO_LIST ? "none" : "one") +
                        "; calibrate again or give the same list (-e)");
}

std::vector<IsotonicProbability::Block> readBlocks(const Fields& fields) {
  std::vector<IsotonicProbability::Block> blocks;
  for (const std::vector<std::string>& block : fields.blocks) {
    // Each block line must hold lower, upper, total and weight, the order write uses.
    if (block.size() != 4) throw fields.malformed("a block line does not hold four values");
    IsotonicProbability::Block read{fields.toDouble(block[0], "block"), fields.toDouble(block[1], "block"),
                                    fields.toDouble(block[2], "block"), fields.toDouble(block[3], "block")};
    // The negated comparisons also reject NaN, which an NA value gives. Each block needs a
    // positive weight and lower <= upper, and its lower edge must lie strictly above the previous
    // block's upper edge, which keeps the upper edges ascending for the lookup in
    // IsotonicProbability::probability.
    if (!(read.weight > 0.0) || !(read.lower <= read.upper) || (!blocks.empty() && !(blocks.back().upper < read.lower)))
      throw fields.malformed("its blocks are not in ascending order with positive weights");
    blocks.push_back(read);
  }
  return blocks;
}

}  // namespace

std::string CalibrationFile::hash(const std::string& text) {
  // 64-bit FNV-1a: each byte is XORed into the state, then the state is multiplied by the FNV
  // prime, wrapping modulo 2^64.
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  char digits[17];
  // %016llx pads to exactly 16 digits, which with the terminator fill the 17-byte buffer.
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(h));
  return digits;
}

CalibrationFile::Identity::Identity(const CalibrationSettings& settings, double mistypingRate,
                                    const std::vector<std::string>& ids, const std::vector<int>& positions,
                                    const MateEligibility& eligibility)
    : settings(settings),
      mistypingRate(mistypingRate),
      members(static_cast<int>(ids.size())),
      sites(static_cast<int>(positions.size())) {
  // Each ID ends in a newline so that boundaries count: ["ab", "c"] and ["a", "bc"] hash
  // differently, and so does a change in the members' order.
  std::string joined;
  for (const std::string& id : ids) joined += id + '\n';
  idsHash = hash(joined);
  joined.clear();
  for (int position : positions) joined += std::to_string(position) + '\n';
  positionsHash = hash(joined);
  // Without a list the fingerprint is the text NO_LIST; with one, the raw bytes of the list's bit
  // words are hashed.
  const std::vector<uint64_t>& bits = eligibility.listBits();
  eligibilityHash = eligibility.hasList()
                        ? hash(std::string(reinterpret_cast<const char*>(bits.data()), bits.size() * sizeof(uint64_t)))
                        : NO_LIST;
}

void CalibrationFile::write(const KESTO::String& fileName, const Identity& identity,
                            const CalibrationSummary& summary) {
  std::ofstream out(fileName);
  if (!out) throw KESTO::fileError(KESTO::FileAction::Create, fileName, errno);
  const CalibrationSettings& settings = identity.settings;
  // read looks keys up by name, so their order here is free, but block lines must stay in the
  // ascending order readBlocks checks.
  out << HEADER << '\n';
  out << "mode\t" << KIND_NAMES[identity.kind] << '\n';
  out << "sampled\t" << number(settings.proportionSampled) << '\n';
  out << "pseudo-pairs\t" << settings.pseudoPairs << '\n';
  out << "rate\t" << number(settings.recombinationRate) << '\n';
  out << "pseudocount\t" << number(settings.pseudocount) << '\n';
  out << "seed\t" << settings.seed << '\n';
  out << "mistyping\t" << number(identity.mistypingRate) << '\n';
  out << "read-error\t" << number(settings.readError) << '\n';
  out << "members\t" << identity.members << '\n';
  out << "ids\t" << identity.idsHash << '\n';
  out << "sites\t" << identity.sites << '\n';
  out << "positions\t" << identity.positionsHash << '\n';
  out << "eligibility\t" << identity.eligibilityHash << '\n';
  out << "candidates\t" << summary.candidateCount << '\n';
  out << "strict\t" << number(summary.strict) << '\n';
  out << "relaxed\t" << number(summary.relaxed) << '\n';
  out << "veto\t" << number(summary.veto) << '\n';
  out << "mother\t" << number(summary.motherThreshold) << '\n';
  out << "sons\t" << number(summary.meanPlantedSons) << '\n';
  out << "sampled-estimate\t" << number(summary.sampledShare) << '\n';
  for (const IsotonicProbability::Block& block : summary.probability.getBlocks())
    out << "block" << numbers({block.lower, block.upper, block.total, block.weight}) << '\n';
  // Closing flushes the buffer, so the stream is checked after close to catch a failed final
  // write.
  out.close();
  if (!out) throw KESTO::fileError(KESTO::FileAction::Write, fileName, errno);
}

CalibrationSummary CalibrationFile::read(const KESTO::String& fileName, const Identity& expected) {
  std::ifstream in;
  KESTO::openInput(in, fileName);
  std::string line;
  // An empty file also lands here with line empty and, unless checkRead throws, is reported as not
  // a calibration file.
  if (!std::getline(in, line) || line != HEADER) {
    KESTO::checkRead(in, fileName);
    // A header that starts like this one but carries another number is refused as another version.
    if (line.compare(0, std::string(HEADER_START).size(), HEADER_START) == 0)
      throw KESTO::String("calibration file ") + fileName + " was made by another version of kinora; calibrate again";
    throw KESTO::String("calibration file ") + fileName + " is not a kinora calibration file";
  }
  Fields fields(fileName);
  while (std::getline(in, line)) fields.add(line);
  KESTO::checkRead(in, fileName);
  // The identity is checked before any result is read, so a file for other settings is refused for
  // that reason even when its results are damaged.
  checkIdentity(fileName, fields, expected);

  CalibrationSummary summary;
  const double candidates = fields.real("candidates");
  // The count must be a whole number in [0, 2^31 - 1] so that the cast to int is exact; the
  // negated form also refuses NaN from an NA value.
  if (!(candidates >= 0.0 && candidates <= 2147483647.0 && candidates == std::floor(candidates)))
    throw fields.malformed("its candidates value is not a count");
  summary.candidateCount = static_cast<int>(candidates);
  summary.strict = fields.real("strict");
  summary.relaxed = fields.real("relaxed");
  summary.veto = fields.real("veto");
  // vetoEndsCall is not stored in the file; it follows from the expected kind, which checkIdentity
  // has already matched against the file's mode.
  summary.vetoEndsCall =
      (expected.kind == PARENT_PAIRS ? CalibrationSummary::PARENT_PAIR_VETO : CalibrationSummary::FATHER_VETO).endsCall;
  summary.motherThreshold = fields.real("mother");
  summary.meanPlantedSons = fields.real("sons");
  summary.sampledShare = fields.real("sampled-estimate");
  // readBlocks checks the order and weights before the blocks become the fit.
  summary.probability = IsotonicProbability(readBlocks(fields));
  return summary;
}
