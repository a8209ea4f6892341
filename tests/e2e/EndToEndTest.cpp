// From a simulated pedigree to fathers: simpedigree writes a low-depth VCF and
// the truth, genoprep converts it, makepairs builds the pairs file and kinora
// ranks the candidates. examples/compare.awk, which sets the bundled example's
// results beside its truth, counts how often the best candidate is the true
// father.

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ProgramRunner.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TextSplit.h"

namespace {

using testsupport::ProgramResult;
using testsupport::runProgram;
using testsupport::ScratchDirectory;
using testsupport::split;

/** The mothers of the truth table ("mother child father yes|no" lines after a '#' header). */
std::vector<std::string> truthMothers(const std::string& text) {
  std::vector<std::string> mothers;
  for (const std::string& line : split(text, '\n'))
    if (!line.empty() && line[0] != '#') mothers.push_back(split(line, '\t')[0]);
  return mothers;
}

/** Every sampled mother with every sampled male: the plausible mates. */
std::string eligibilityList(const std::string& vcf) {
  for (const std::string& line : split(vcf, '\n')) {
    if (line.rfind("#CHROM", 0) != 0) continue;
    std::vector<std::string> mothers, males;
    for (const std::string& name : split(line, '\t')) {
      if (name.rfind("mother", 0) == 0) mothers.push_back(name);
      if (name.rfind("male", 0) == 0) males.push_back(name);
    }
    std::string list;
    for (const std::string& mother : mothers)
      for (const std::string& male : males) list += mother + "\t" + male + "\n";
    return list;
  }
  return "";
}

/**
 * compare.awk's counts for one kinora output against truth.tsv: its stats
 * line, each value under the name that the script's header gives it.
 */
class TruthTally {
public:
  TruthTally(const std::string& statsLine, const std::vector<std::string>& names) : line(statsLine) {
    std::istringstream fields(statsLine);
    std::string field;
    // The first word of a relationship or both-parents line names the kind; NA is no number.
    for (const std::string& name : names)
      if (fields >> field) counts[name] = std::strtod(field.c_str(), nullptr);
  }
  double operator[](const std::string& name) const { return counts.at(name); }
  double share(const std::string& part, const std::string& whole) const {
    return counts.at(whole) ? counts.at(part) / counts.at(whole) : 0;
  }
  const std::string line;

private:
  std::map<std::string, double> counts;
};

const std::vector<std::string> FATHER_TALLY = {"pairs", "sampled", "found", "unsampled", "halfsib", "male"};
const std::vector<std::string> RELATIONSHIP_TALLY = {"kind",      "pairs",    "sampled", "first",
                                                     "unsampled", "uncalled", "strict",  "strictRight"};
const std::vector<std::string> BOTH_TALLY = {"kind",         "children",  "sampled",
                                             "parentsFound", "unsampled", "motherWithEmpty"};

/**
 * A study simulated by simpedigree (its options given by the fixture, the
 * output files added here), converted by genoprep and paired by makepairs.
 */
class SimulatedStudy : public ::testing::Test {
protected:
  void simulate(std::vector<std::string> simpedigreeOptions) {
    simpedigreeOptions.insert(simpedigreeOptions.begin(), SIMPEDIGREE_PATH);
    for (const char* option : {"--vcf", "sim.vcf", "--truth", "truth.tsv", "--pairs", "mother-child.tsv"})
      simpedigreeOptions.push_back(option);
    run(simpedigreeOptions);
    run({GENOPREP_PATH, "sim.vcf", "0.01", "population.txt", ".", ".", "."});
    run({MAKEPAIRS_PATH, "-o", "pairs.txt", "mother-child.tsv", "population.txt"});
    mothers = truthMothers(dir.read("truth.tsv"));
  }

  /** Runs kinora and sets its output beside the truth with compare.awk. */
  TruthTally kinoraAgainstTruth(const std::vector<std::string>& kinora, const std::vector<std::string>& names,
                                const std::string& title) {
    dir.write("kinora-output.txt", run(kinora));
    std::string stats = run({"awk", "-v", "mode=stats", "-f", COMPARE_AWK_PATH, "truth.tsv", "kinora-output.txt"});
    std::cout << title << ": " << stats;
    return TruthTally(stats, names);
  }

  std::string run(const std::vector<std::string>& arguments) {
    ProgramResult result = runProgram(arguments, dir.path());
    EXPECT_EQ(result.status, 0) << arguments[0] << ": " << result.err;
    return result.out;
  }

  ScratchDirectory dir;
  std::vector<std::string> mothers;
};

class EndToEnd : public SimulatedStudy {
protected:
  static constexpr int MOTHERS = 30;

  /** Simulates 30 mothers x 30 males at 5,000 sites and 2x depth, converts and builds the pairs. */
  void SetUp() override {
    simulate({"--sites", "5000", "--mothers", std::to_string(MOTHERS), "--males", "30", "--depth", "2", "--unsampled",
              "0.2", "--seed", "11"});
    ASSERT_EQ(mothers.size(), size_t(MOTHERS));
  }
};

TEST_F(EndToEnd, TrueFatherRanksFirstAtTwofoldDepth) {
  TruthTally tally = kinoraAgainstTruth({KINORA_PATH, "pairs.txt", "population.txt"}, FATHER_TALLY, "all candidates");
  ASSERT_EQ(tally["pairs"], MOTHERS);
  ASSERT_GE(tally["sampled"], 20);
  EXPECT_GE(tally.share("found", "sampled"), 0.95);
}

TEST_F(EndToEnd, EligibilityListLeavesOnlyMalesAsCandidates) {
  dir.write("eligible.txt", eligibilityList(dir.read("sim.vcf")));
  TruthTally tally = kinoraAgainstTruth({KINORA_PATH, "-e", "eligible.txt", "pairs.txt", "population.txt"},
                                        FATHER_TALLY, "mates from the list");
  ASSERT_EQ(tally["pairs"], MOTHERS);
  for (const std::string& line : split(dir.read("kinora-output.txt"), '\n')) {
    std::vector<std::string> fields = split(line, '\t');
    if (fields.size() >= 6 && !fields[0].empty() && fields[0][0] != '#') {
      EXPECT_EQ(fields[2].rfind("male", 0), 0u) << line;
    }
  }
  EXPECT_GE(tally.share("found", "sampled"), 0.95);
}

/** The individual lines of the children in a population file: the children file of -b. */
std::string childrenOf(const std::string& population) {
  std::string children;
  for (const std::string& line : split(population, '\n'))
    if (line.rfind("individual child", 0) == 0) children += line + "\n";
  return children;
}

/** An individual line named emptygenotype with every locus of the first individual's line missing. */
std::string emptygenotypeLine(const std::string& population) {
  for (const std::string& line : split(population, '\n')) {
    if (line.rfind("individual", 0) != 0) continue;
    std::string empty = "individual emptygenotype";
    std::vector<std::string> fields = split(line, '\t');
    for (size_t i = 1; i < fields.size(); ++i) empty += fields[i].empty() ? "\t" : "\tZ";
    return empty + "\n";
  }
  return "";
}

// No mother is known: every (mother, male) pair of the study may be the
// parents. With -m and an emptygenotype individual listed with every mother,
// an unsampled father can show as "mother with an unsampled mate".
TEST_F(EndToEnd, BothParentsRankFirstWithoutKnownMothers) {
  std::string list = eligibilityList(dir.read("sim.vcf"));
  dir.write("eligible.txt", list);
  std::string population = dir.read("population.txt");
  dir.write("children.txt", childrenOf(population));
  TruthTally tally = kinoraAgainstTruth({KINORA_PATH, "-b", "-e", "eligible.txt", "children.txt", "population.txt"},
                                        BOTH_TALLY, "both parents, mates from the list");
  ASSERT_EQ(tally["sampled"] + tally["unsampled"], MOTHERS);
  ASSERT_GE(tally["sampled"], 20);
  EXPECT_GE(tally.share("parentsFound", "sampled"), 0.95);
  EXPECT_EQ(0, tally["motherWithEmpty"]);

  dir.write("population-with-empty.txt", population + emptygenotypeLine(population));
  std::string withEmpty = list;
  for (const std::string& mother : mothers) withEmpty += "NA\t" + mother + "\n";
  dir.write("eligible-with-empty.txt", withEmpty);
  TruthTally withMate = kinoraAgainstTruth(
      {KINORA_PATH, "-b", "-m", "-e", "eligible-with-empty.txt", "children.txt", "population-with-empty.txt"},
      BOTH_TALLY, "both parents, an unsampled mate listed with every mother (-m)");
  EXPECT_GE(withMate.share("parentsFound", "sampled"), 0.95);
  EXPECT_GE(withMate["motherWithEmpty"], 1);
}

}  // namespace

namespace {

/** The statistic and p_father of one result line of kinora -L (14 columns). */
struct StatAndProbability {
  std::string child;
  double stat;  ///< min(key, key_margin), or the key without a runner-up
  double pFather;
};

std::vector<StatAndProbability> readStatsAndProbabilities(const std::string& output) {
  std::vector<StatAndProbability> results;
  for (const std::string& line : split(output, '\n')) {
    std::vector<std::string> fields = split(line, '\t');
    if (fields.size() != 14 || fields[0].empty() || fields[0][0] == '#' || fields[4] == "NA") continue;
    double key = std::stod(fields[4]);
    double stat = fields[5] == "NA" ? key : std::min(key, std::stod(fields[5]));
    results.push_back(StatAndProbability{fields[1], stat, std::stod(fields[10])});
  }
  return results;
}

// Two generations with linked sites at 1x, a fifth of the fathers left out,
// no eligibility list, and few males, so that each child has several
// paternal half-sibs among the candidates besides full sibs, offspring of
// children and grandfathers.
class RelationshipStudy : public SimulatedStudy {
protected:
  void SetUp() override {
    simulate({"--sites",       "5000", "--mothers", "30",     "--males", "6", "--generations", "2",   "--linked", "1",
              "--chromosomes", "10",   "--gap",     "200000", "--depth", "1", "--unsampled",   "0.2", "--seed",   "5"});
  }
};

TEST_F(RelationshipStudy, StrictCallsRightAndProbabilityMonotoneWithManyHalfSibs) {
  TruthTally tally = kinoraAgainstTruth({KINORA_PATH, "-L", "-C", "300", "pairs.txt", "population.txt"},
                                        RELATIONSHIP_TALLY, "-L (pairs sampled first unsampled uncalled strict ...)");
  ASSERT_EQ(tally["pairs"], mothers.size());
  ASSERT_GE(tally["sampled"], 25);
  ASSERT_GE(tally["unsampled"], 5);
  ASSERT_GE(tally["strict"], 20);
  EXPECT_GE(tally.share("first", "sampled"), 0.9);
  EXPECT_GE(tally.share("uncalled", "unsampled"), 0.8);
  EXPECT_GE(tally.share("strictRight", "strict"), 0.95);

  std::vector<StatAndProbability> results = readStatsAndProbabilities(dir.read("kinora-output.txt"));
  ASSERT_EQ(results.size(), mothers.size());
  std::sort(results.begin(), results.end(),
            [](const StatAndProbability& x, const StatAndProbability& y) { return x.stat < y.stat; });
  for (size_t k = 1; k < results.size(); ++k)
    EXPECT_LE(results[k - 1].pFather, results[k].pFather) << results[k - 1].child << " " << results[k].child;
}

}  // namespace

namespace {

// Candidates share their values site by site and the work is split over the
// threads: the output must not depend on how.
TEST_F(RelationshipStudy, OutputDoesNotDependOnTheThreads) {
  std::string single = run({KINORA_PATH, "-L", "-C", "300", "-p", "3", "-t", "1", "pairs.txt", "population.txt"});
  ASSERT_FALSE(single.empty());
  for (const char* threads : {"2", "4"})
    EXPECT_EQ(run({KINORA_PATH, "-L", "-C", "300", "-p", "3", "-t", threads, "pairs.txt", "population.txt"}), single)
        << threads << " threads";
}

}  // namespace

namespace {

/** The result lines of kinora -L by child, each a map from column name (as the header gives it) to value. */
std::map<std::string, std::map<std::string, std::string>> resultsByChild(const std::string& output) {
  std::vector<std::string> names;
  std::map<std::string, std::map<std::string, std::string>> results;
  for (const std::string& line : split(output, '\n')) {
    std::vector<std::string> fields = split(line, '\t');
    if (line.rfind("#mother\t", 0) == 0) {
      names = fields;
      names[0] = "mother";
    } else if (!names.empty() && fields.size() == names.size() && fields[0][0] != '#') {
      std::map<std::string, std::string>& columns = results[fields[1]];
      for (size_t k = 0; k < names.size(); ++k) columns[names[k]] = fields[k];
    }
  }
  return results;
}

// A few children are stated with another female of the study: those mothers
// are doubtful and their pairs never strict (with a grandmother stated as the
// mother the father can still reach strict), every true mother is ok, and
// without the mother threshold the other pairs' lines are the same.
TEST_F(RelationshipStudy, SwappedMothersAreDoubtfulAndLoseTheirStrictCalls) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : split(dir.read("mother-child.tsv"), '\n'))
    if (!line.empty() && line[0] != '#') rows.push_back(split(line, '\t'));
  std::map<std::string, std::string> motherOf;
  for (const std::vector<std::string>& row : rows) motherOf[row[1]] = row[0];
  // Two children of founder mothers get a founder mother ten rows on
  // (unrelated to them), two grandchildren their grandmother.
  std::map<std::string, bool> swapped;  // by child
  std::string stated = "#mother\tchild\n";
  int unrelated = 0, grandmothers = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    std::string mother = rows[k][0];
    bool founder = mother.rfind("mother", 0) == 0;
    if (founder && k + 10 < rows.size() && k % 5 == 0 && unrelated < 2) {
      mother = rows[k + 10][0];
      ++unrelated;
    } else if (!founder && motherOf.count(mother) && grandmothers < 2) {
      mother = motherOf[mother];
      ++grandmothers;
    }
    if (mother != rows[k][0]) swapped[rows[k][1]] = true;
    stated += mother + "\t" + rows[k][1] + "\n";
  }
  ASSERT_EQ(swapped.size(), 4u);
  dir.write("stated.tsv", stated);
  run({MAKEPAIRS_PATH, "-o", "stated-pairs.txt", "stated.tsv", "population.txt"});
  auto checked = resultsByChild(
      run({KINORA_PATH, "-L", "-C", "300", "-O", "calibration.txt", "stated-pairs.txt", "population.txt"}));
  ASSERT_EQ(checked.size(), rows.size());
  for (const auto& result : checked) {
    const std::string& child = result.first;
    EXPECT_EQ(result.second.at("mother_call"), swapped.count(child) ? "doubtful" : "ok")
        << child << " with mother_key " << result.second.at("mother_key");
  }

  // The same calibration without its mother threshold: no mother is doubtful.
  std::string calibration = dir.read("calibration.txt");
  size_t threshold = calibration.find("\nmother\t");
  ASSERT_NE(threshold, std::string::npos);
  calibration.replace(threshold, calibration.find('\n', threshold + 1) - threshold, "\nmother\tNA");
  dir.write("unchecked.txt", calibration);
  auto unchecked = resultsByChild(
      run({KINORA_PATH, "-L", "-C", "300", "-I", "unchecked.txt", "stated-pairs.txt", "population.txt"}));
  ASSERT_EQ(unchecked.size(), checked.size());
  int downgraded = 0;
  for (const auto& result : unchecked) {
    std::map<std::string, std::string> before = result.second, after = checked.at(result.first);
    EXPECT_EQ(before["mother_call"], "ok");
    if (swapped.count(result.first) && before["call"] == "strict") {
      EXPECT_NE(after["call"], "strict") << result.first;
      ++downgraded;
    }
    before.erase("mother_call"), after.erase("mother_call");
    if (!swapped.count(result.first)) {
      EXPECT_EQ(before, after) << result.first;
    }
  }
  EXPECT_GE(downgraded, 1);
}

}  // namespace

namespace {

// No parent is known: two generations with linked sites at 1x, a fifth of
// the fathers and a tenth of the founder mothers left out; every child and
// grandchild is in the children file and every pair of the population is a
// candidate pair.
class ParentPairsStudy : public SimulatedStudy {
protected:
  void SetUp() override {
    simulate({"--sites",     "5000", "--mothers",           "30",  "--males", "6",      "--generations", "2",
              "--linked",    "1",    "--chromosomes",       "10",  "--gap",   "200000", "--depth",       "1",
              "--unsampled", "0.2",  "--unsampled-mothers", "0.1", "--seed",  "5"});
    std::string children;
    for (const std::string& line : split(dir.read("population.txt"), '\n'))
      if (line.rfind("individual child", 0) == 0 || line.rfind("individual grandchild", 0) == 0)
        children += line + "\n";
    dir.write("children.txt", children);
  }
};

struct ParentPairCall {
  double stat;
  double pParents;
  std::string call;
  bool truePair;
  bool pairSampled;
};

TEST_F(ParentPairsStudy, StrictCallsRightUnsampledPairsUncalledAndProbabilityMonotone) {
  // truth.tsv: mother child father father_sampled mother_sampled
  std::map<std::string, std::vector<std::string>> truth;
  for (const std::string& line : split(dir.read("truth.tsv"), '\n'))
    if (!line.empty() && line[0] != '#') truth[split(line, '\t')[1]] = split(line, '\t');
  std::vector<ParentPairCall> calls;
  for (const std::string& line :
       split(run({KINORA_PATH, "-b", "-L", "-C", "300", "-P", "0.72", "children.txt", "population.txt"}), '\n')) {
    std::vector<std::string> fields = split(line, '\t');
    if (fields.size() != 14 || fields[0][0] == '#' || fields[4] == "NA") continue;
    const std::vector<std::string>& row = truth.at(fields[0]);
    ParentPairCall call;
    const double key = std::stod(fields[4]);
    call.stat = fields[5] == "NA" ? key : std::min(key, std::stod(fields[5]));
    call.pParents = std::stod(fields[10]);
    call.call = fields[11];
    call.truePair = (fields[1] == row[0] && fields[2] == row[2]) || (fields[2] == row[0] && fields[1] == row[2]);
    call.pairSampled = row[3] == "yes" && (row.size() < 5 || row[4] == "yes");
    calls.push_back(call);
  }
  ASSERT_EQ(calls.size(), truth.size());
  int strict = 0, strictRight = 0, unsampled = 0, unsampledNone = 0;
  for (const ParentPairCall& call : calls) {
    strict += call.call == "strict";
    strictRight += call.call == "strict" && call.truePair;
    unsampled += !call.pairSampled;
    unsampledNone += !call.pairSampled && call.call == "none";
  }
  std::cout << "-b -L: " << calls.size() << " children, " << strictRight << " of " << strict << " strict calls right, "
            << unsampledNone << " of " << unsampled << " with an unsampled parent uncalled\n";
  ASSERT_GE(strict, 20);
  ASSERT_GE(unsampled, 5);
  EXPECT_GE(strictRight, 0.95 * strict);
  EXPECT_GE(unsampledNone, 0.85 * unsampled);
  std::sort(calls.begin(), calls.end(),
            [](const ParentPairCall& x, const ParentPairCall& y) { return x.stat < y.stat; });
  for (size_t k = 1; k < calls.size(); ++k) EXPECT_LE(calls[k - 1].pParents, calls[k].pParents);
}

}  // namespace
