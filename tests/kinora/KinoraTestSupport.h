#ifndef TESTS_KINORA_KINORATESTSUPPORT_H
#define TESTS_KINORA_KINORATESTSUPPORT_H

// Fixture files, a runner for the kinora binary, and the expected result of a
// pair from the reference evaluation of the father score.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ProgramRunner.h"
#include "tests/support/ReferenceEvaluation.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScratchDirectory.h"

namespace kinoratest {

using testsupport::LogLocus;
using testsupport::logSumExp;
using testsupport::readFile;
using testsupport::referenceScore;
using testsupport::ScopedEnv;

/** One individual as written in a population or pairs file: per-mille
 *  triples, a negative first value meaning a missing locus ("Z"). */
struct Sample {
  std::string id;
  std::vector<std::vector<int>> loci;
};

/** Sites of the loci line, given by their alternate-allele frequencies. */
struct Sites {
  std::vector<std::string> altFreqs;
};

inline std::string lociLine(const Sites& sites) {
  std::string line = "loci:\t";
  for (size_t j = 0; j < sites.altFreqs.size(); ++j)
    line += "1:" + std::to_string(100 * (j + 1)) + ":A:G:" + sites.altFreqs[j] + ":50\t";
  return line + "\n";
}

inline std::string individualLine(const Sample& sample) {
  std::string line = "individual " + sample.id + "\t";
  for (const std::vector<int>& locus : sample.loci) {
    if (locus[0] < 0) {
      line += "Z\t";
      continue;
    }
    line += std::to_string(locus[0]) + "," + std::to_string(locus[1]) + "," + std::to_string(locus[2]) + ",7\t";
  }
  return line + "\n";
}

inline std::string populationText(const Sites& sites, const std::vector<Sample>& samples) {
  std::string text = "# test population\n" + lociLine(sites);
  for (const Sample& sample : samples) text += individualLine(sample);
  return text;
}

inline std::string pairText(const Sample& mother, const Sample& child) {
  return "mother-child: " + mother.id + " " + child.id + "\n" + individualLine(mother) + individualLine(child);
}

/** The scratch directory of this test process, removed when it ends. */
inline const testsupport::ScratchDirectory& scratchDirectory() {
  static const testsupport::ScratchDirectory directory;
  return directory;
}

/** A scratch file name private to this test process. */
inline std::string scratchPath(const std::string& name) { return scratchDirectory().file(name); }

inline std::string writeFile(const std::string& name, const std::string& text) {
  return scratchDirectory().write(name, text);
}

using RunResult = testsupport::ProgramResult;

/** Runs the built kinora with the given arguments, standard input from /dev/null. */
inline RunResult runKinora(const std::vector<std::string>& args) {
  std::vector<std::string> command{KINORA_BINARY_DIR "/kinora/kinora"};
  command.insert(command.end(), args.begin(), args.end());
  return testsupport::runProgram(command);
}

/** Per-mille triple -> probability (float, /1000) -> natural log in float. */
inline std::vector<LogLocus> logLoci(const Sample& sample) {
  std::vector<LogLocus> loci;
  for (const std::vector<int>& values : sample.loci) {
    LogLocus locus;
    locus.missing = values[0] < 0;
    for (int k = 0; k < 3; ++k) {
      float probability = static_cast<float>(locus.missing ? 0 : values[k]) / 1000.0f;
      locus.entries[k] = locus.missing ? -std::numeric_limits<float>::infinity() : std::log(probability);
    }
    if (!std::isfinite(locus.entries[0])) locus.missing = true;
    loci.push_back(locus);
  }
  return loci;
}

inline std::vector<float> refFreqsOf(const Sites& sites) {
  std::vector<float> freqs;
  for (const std::string& alt : sites.altFreqs)
    freqs.push_back(1.0f - static_cast<float>(std::strtod(alt.c_str(), nullptr)));
  return freqs;
}

/** The text with every "nan" or "-nan" written as "NAN" (the sign of 0/0 is the machine's). */
inline std::string nanAsNAN(std::string text) {
  for (const std::string& form : {std::string("-nan"), std::string("nan")}) {
    for (size_t at = text.find(form); at != std::string::npos; at = text.find(form, at))
      text.replace(at, form.size(), "NAN");
  }
  return text;
}

/** A stream's default text of a double (six significant digits). */
inline std::string text(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

/** Result of one pair as the reference evaluation sees it. */
struct ExpectedPair {
  std::string line;                 ///< result line with its newline
  std::vector<std::string> ranked;  ///< candidate IDs, best first
  std::vector<double> posteriors;   ///< posterior of each ranked candidate (not narrowed)
  std::vector<int> sampleSizes;     ///< loci used by each eligible candidate
};

/**
 * The result line of one pair from the reference score. eligible(mother,
 * candidate) says which candidates may be scored. The fixtures have no ties.
 */
template <class Eligible>
ExpectedPair expectedPair(const Sample& mother, const Sample& child, const std::vector<Sample>& population,
                          const Sites& sites, bool useMotherMissing, Eligible eligible) {
  ExpectedPair expected;
  std::vector<float> refFreqs = refFreqsOf(sites);
  std::vector<LogLocus> motherLoci = logLoci(mother);
  std::vector<LogLocus> childLoci = logLoci(child);
  std::vector<std::pair<float, std::pair<std::string, int>>> hits;
  std::vector<float> scores;
  for (const Sample& candidate : population) {
    if (candidate.id == child.id || candidate.id == mother.id) continue;
    if (!eligible(mother.id, candidate.id)) continue;
    int used = 0;
    float score = referenceScore(motherLoci, childLoci, logLoci(candidate), refFreqs, useMotherMissing, used);
    expected.sampleSizes.push_back(used);
    if (!std::isfinite(score)) continue;
    scores.push_back(score);
    hits.push_back({score, {candidate.id, used}});
  }
  float logSum = logSumExp(scores);
  std::sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  std::string line = mother.id + "\t" + child.id + "\t";
  if (hits.empty()) {
    line += "NA\tNA\tNA\tNA";
  } else {
    float posterior = static_cast<float>(std::exp(static_cast<double>(hits[0].first - logSum)));
    line +=
        hits[0].second.first + "\t" + text(posterior) + "\t" + text(static_cast<float>(hits[0].second.second)) + "\t";
    line += hits.size() < 2 ? std::string("NA") : text(hits[0].first - hits[1].first);
  }
  expected.line = line + "\n";
  for (const auto& hit : hits) {
    expected.ranked.push_back(hit.second.first);
    expected.posteriors.push_back(std::exp(static_cast<double>(hit.first - logSum)));
  }
  return expected;
}

inline bool anyMates(const std::string&, const std::string&) { return true; }

/** The closing lines of the pairs mode for the given sample sizes. */
inline std::string meanLine(const std::vector<int>& sampleSizes) {
  double sum = 0;
  for (int n : sampleSizes) sum += n;
  return "\n#mean sample size: " + text(sum / static_cast<double>(sampleSizes.size())) + "\n";
}

}  // namespace kinoratest

#endif
