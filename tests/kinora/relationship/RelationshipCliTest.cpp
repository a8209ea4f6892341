// kinora -L on small fixtures: the header, the result and candidate lines,
// the NA placeholders, and the settings it refuses.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FiveSiteFixture.h"
#include "KinoraTestSupport.h"
#include "tests/support/TextSplit.h"

using namespace kinoratest;

namespace {

std::vector<std::string> linesOf(const std::string& text) { return testsupport::split(text, '\n'); }

std::vector<std::string> fieldsOf(const std::string& line) { return testsupport::split(line, '\t'); }

RunResult runRelationships(const std::vector<Sample>& population, const std::vector<std::string>& extra) {
  std::vector<Sample> members{MOTHER, CHILD};
  members.insert(members.end(), population.begin(), population.end());
  std::string populationFile = writeFile("relationship-pop.txt", populationText(FIVE_SITES, members));
  std::string pairs = writeFile("relationship-pairs.txt", pairText(MOTHER, CHILD));
  std::vector<std::string> args{"-L", "-C", "40"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(pairs);
  args.push_back(populationFile);
  return runKinora(args);
}

const char* const COLUMNS =
    "#mother\tchild\tbest\tLOD_PO\tkey\tkey_margin\talternative\tLLR_alt\tsites\twindow_deficit\tp_father\tcall\t"
    "mother_key\tmother_call";

TEST(KinoraRelationships, HeaderResultAndCandidateLinesAgree) {
  RunResult result = runRelationships(CANDIDATES, {"-p", "3", "-t", "1"});
  ASSERT_EQ(0, result.status) << result.err;
  std::vector<std::string> lines = linesOf(result.out);
  ASSERT_EQ(lines.size(), 8u) << result.out;
  std::vector<std::string> header = fieldsOf(lines[0]);
  ASSERT_EQ(header.size(), 19u);
  EXPECT_EQ(header[0], "#thresholds");
  EXPECT_EQ(header[1], "strict");
  EXPECT_EQ(header[3], "relaxed");
  EXPECT_EQ(header[5], "veto");
  EXPECT_EQ(header[8], "40");  // pseudo-pairs
  EXPECT_EQ(header[10], "4");  // candidates per pair
  EXPECT_EQ(header[13], "mean_sons");
  EXPECT_EQ(header[15], "estimated_sampled");
  EXPECT_EQ(header[18], "20231");
  EXPECT_EQ(lines[1], COLUMNS);

  std::vector<std::string> fields = fieldsOf(lines[2]);
  ASSERT_EQ(fields.size(), 14u);
  EXPECT_EQ(fields[0], "M");
  EXPECT_EQ(fields[1], "C");
  for (int rank = 0; rank < 3; ++rank) {
    std::vector<std::string> candidate = fieldsOf(lines[3 + rank]);
    ASSERT_EQ(candidate.size(), 6u) << lines[3 + rank];
    EXPECT_EQ(candidate[0], "");
    EXPECT_EQ(candidate[1], "candidate");
    EXPECT_EQ(candidate[2], std::to_string(rank));
  }
  std::vector<std::string> first = fieldsOf(lines[3]);
  EXPECT_EQ(first[5], fields[2]);  // rank 0 is the best
  EXPECT_EQ(first[3], fields[4]);  // its key
  EXPECT_EQ(first[4], fields[3]);  // its LOD_PO
  double margin = std::stod(fields[4]) - std::stod(fieldsOf(lines[4])[3]);
  EXPECT_NEAR(std::stod(fields[5]), margin, 1e-4 * (1 + std::fabs(margin)));
  EXPECT_EQ(fields[8], "5");             // every site of the best candidate has data
  EXPECT_LE(std::stod(fields[9]), 0.0);  // the window deficit adds negative windows only
  double pFather = std::stod(fields[10]);
  EXPECT_GT(pFather, 0.0);
  EXPECT_LT(pFather, 1.0);
  EXPECT_TRUE(fields[11] == "strict" || fields[11] == "relaxed" || fields[11] == "none");
  EXPECT_NE(fields[12], "NA");  // the mother and the child share every site
  EXPECT_TRUE(fields[13] == "ok" || fields[13] == "doubtful");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7].rfind("#mean sample size: ", 0), 0u);
  // (5 + 5 + 4 + 4) sites over four candidates
  EXPECT_EQ(lines[7], "#mean sample size: 4.5");

  // The same seed gives the same output, whatever the number of threads.
  RunResult again = runRelationships(CANDIDATES, {"-p", "3", "-t", "3"});
  EXPECT_EQ(again.out, result.out);
}

TEST(KinoraRelationships, MissingValuesArePrintedAsNA) {
  RunResult alone = runRelationships({}, {});
  ASSERT_EQ(0, alone.status) << alone.err;
  std::vector<std::string> lines = linesOf(alone.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "#thresholds\tstrict\tNA\trelaxed\tNA\tveto\tNA\tpseudo-pairs\t40\tcandidates\t0\tsampled\t0.8\tmean_"
            "sons\tNA\testimated_sampled\tNA\tseed\t20231");
  // No calibration ran, so no mother is doubtful.
  EXPECT_EQ(lines[2], "M\tC\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tnone\t-0.0933436\tok");

  RunResult single = runRelationships({CANDIDATES[0]}, {"-d", "7"});
  ASSERT_EQ(0, single.status) << single.err;
  std::vector<std::string> fields = fieldsOf(linesOf(single.out)[2]);
  ASSERT_EQ(fields.size(), 14u);
  EXPECT_EQ(fields[2], "F1");
  EXPECT_EQ(fields[5], "NA");  // no runner-up, no margin
  EXPECT_NE(fields[10], "NA");

  // A candidate without data at any site is not ranked.
  Sample empty{"F0", {{Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}}};
  RunResult noData = runRelationships({empty}, {});
  ASSERT_EQ(0, noData.status) << noData.err;
  EXPECT_EQ(linesOf(noData.out)[2], "M\tC\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tnone\t-0.0933436\tok");

  // A mother without data at any site has no key to check, and no call.
  Sample emptyMother = empty;
  emptyMother.id = "M0";
  std::string population =
      writeFile("relationship-no-mother-pop.txt", populationText(FIVE_SITES, {emptyMother, CHILD, CANDIDATES[0]}));
  std::string pairs = writeFile("relationship-no-mother-pairs.txt", pairText(emptyMother, CHILD));
  RunResult noMother = runKinora({"-L", "-C", "40", pairs, population});
  ASSERT_EQ(0, noMother.status) << noMother.err;
  fields = fieldsOf(linesOf(noMother.out)[2]);
  ASSERT_EQ(fields.size(), 14u);
  EXPECT_EQ(fields[2], "F1");
  EXPECT_EQ(fields[12], "NA");
  EXPECT_EQ(fields[13], "NA");
}

TEST(KinoraRelationships, SettingsOutOfRangeAreRefusedNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-k", "-0.5"}, "option -k (pseudocount) must be a number from 0 to 1, as given to genoprep, not \"-0.5\""},
      {{"-k", "0.01x"}, "option -k (pseudocount) must be"},
      {{"-P", "1.5"}, "option -P (proportion of fathers sampled) must be a number from 0 to 1, not \"1.5\""},
      {{"-P", "-0.1"}, "option -P (proportion of fathers sampled)"},
      {{"-P", "nan"}, "option -P (proportion of fathers sampled)"},
      {{"-E", "1"}, "option -E (mistyping rate) must be at least 0 and below 1"},
      {{"-C", "0"}, "option -C (calibration pseudo-pairs) must be a whole number from 1"},
      {{"-C", "2.5"}, "option -C (calibration pseudo-pairs)"},
      {{"-R", "-1"}, "option -R (recombination rate, cM per Mb)"},
      {{"-d", "-1"}, "option -d (calibration seed)"},
      {{"-n", "5"}, "option -n is not offered with -L"},
  };
  for (const Case& c : cases) {
    RunResult result = runRelationships(CANDIDATES, c.args);
    EXPECT_EQ(255, result.status) << c.args[0];
    EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
    EXPECT_EQ("", result.out) << c.args[0];
  }
}

// A calibration written with -O and read back with -I gives the output of
// calibrating in the same run, byte for byte, and is written again as it was;
// one made for other settings, another population or by an older version
// (without the mother threshold) is refused, naming what differs.
TEST(KinoraRelationships, CalibrationFileReadsBackAndRefusesAForeignOne) {
  std::string file = scratchPath("calibration.txt");
  RunResult written = runRelationships(CANDIDATES, {"-p", "2", "-O", file});
  ASSERT_EQ(0, written.status) << written.err;
  RunResult read = runRelationships(CANDIDATES, {"-p", "2", "-I", file});
  ASSERT_EQ(0, read.status) << read.err;
  EXPECT_EQ(read.out, written.out);
  EXPECT_EQ(runRelationships(CANDIDATES, {"-p", "2", "-I", file, "-t", "2"}).out, written.out);
  std::string again = scratchPath("calibration-again.txt");
  ASSERT_EQ(0, runRelationships(CANDIDATES, {"-I", file, "-O", again}).status);
  EXPECT_EQ(readFile(again), readFile(file));

  struct Case {
    std::vector<Sample> population;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {CANDIDATES, {"-P", "0.5"}, "was made with -P 0.8, this run has 0.5"},
      {CANDIDATES, {"-R", "2"}, "was made with -R 1, this run has 2"},
      {CANDIDATES, {"-d", "3"}, "was made with -d 20231, this run has 3"},
      {CANDIDATES, {"-k", "0.02"}, "was made with -k"},
      {{CANDIDATES[0], CANDIDATES[1]}, {}, "was made for another population: it has 6 members, this one 4"},
      {{CANDIDATES[1], CANDIDATES[0], CANDIDATES[2], CANDIDATES[3]},
       {},
       "was made for another population: the members' IDs differ"},
      {CANDIDATES,
       {"-e", writeFile("relationship-mates.txt", "M\tF1\nM\tF2\n")},
       "was made without an eligibility list, this run has one"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("-I");
    args.push_back(file);
    RunResult refused = runRelationships(c.population, args);
    EXPECT_EQ(255, refused.status);
    EXPECT_NE(refused.err.find("calibration file " + file + " " + c.message), std::string::npos) << refused.err;
    EXPECT_EQ("", refused.out);
  }
  writeFile("not-calibration.txt", "mother\tchild\n");
  RunResult foreign = runRelationships(CANDIDATES, {"-I", scratchPath("not-calibration.txt")});
  EXPECT_EQ(255, foreign.status);
  EXPECT_NE(foreign.err.find("is not a kinora calibration file"), std::string::npos) << foreign.err;
  writeFile("old-calibration.txt", "#kinora relationship calibration\t2\nveto\t-8\n");
  RunResult old = runRelationships(CANDIDATES, {"-I", scratchPath("old-calibration.txt")});
  EXPECT_EQ(255, old.status);
  EXPECT_NE(old.err.find("was made by another version of kinora"), std::string::npos) << old.err;
  RunResult missing = runRelationships(CANDIDATES, {"-I", scratchPath("no-such-calibration.txt")});
  EXPECT_EQ(255, missing.status);
  EXPECT_NE(missing.err.find("Can't open file: "), std::string::npos) << missing.err;
}

// -L read the pairs file twice: from a pipe, -f 1 -l 3 scored the wrong
// records, and without a window it printed no result.
TEST(KinoraRelationships, PairsFromAPipeGiveTheResultsOfTheFile) {
  std::string population = writeFile("pipe-pop.txt", populationText(FIVE_SITES, everyoneOfFiveSites()));
  std::string pairs = writeFile("pipe-pairs.txt", pairText(MOTHER, CHILD) + pairText(CANDIDATES[0], CHILD) +
                                                      pairText(CANDIDATES[1], CHILD) + pairText(CANDIDATES[2], CHILD));
  for (std::string window : {"", "-f 1 -l 3 "}) {
    std::string options = "-L -C 20 -t 1 " + window;
    RunResult fromFile = runKinora(testsupport::split(options + pairs + " " + population, ' '));
    ASSERT_EQ(0, fromFile.status) << fromFile.err;
    RunResult fromPipe =
        testsupport::runProgram({"/bin/sh", "-c", "cat \"$1\" | \"$2\" " + options + "/dev/stdin \"$3\"", "sh", pairs,
                                 KINORA_BINARY_DIR "/kinora/kinora", population});
    EXPECT_EQ(0, fromPipe.status) << fromPipe.err;
    EXPECT_EQ(fromFile.out, fromPipe.out) << window;
    EXPECT_EQ(window.empty() ? 4u : 2u, linesOf(fromFile.out).size() - 4) << fromFile.out;
  }
}

// The father mode's warnings were not given with -L, a record whose mother is
// its child was scored (with a one-mate list even called strict), and a
// record's loci count was checked only after the whole calibration.
TEST(KinoraRelationships, RecordsTheFatherModeWarnsAboutAreReportedBeforeTheCalibration) {
  std::string population = writeFile("warn-pop.txt", populationText(FIVE_SITES, everyoneOfFiveSites()));
  std::string calibration = scratchPath("warn-calibration.txt");

  std::string empty = writeFile("warn-empty.txt", individualLine(MOTHER));
  RunResult result = runKinora({"-L", "-C", "20", empty, population});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("kinora: the pairs file " + empty +
                " holds no \"mother-child:\" record; a pairs file, as makepairs writes it, is a \"mother-child:\" "
                "line followed by the mother's and the child's individual lines, for each pair\n",
            result.err);

  std::string list = writeFile("warn-list.txt", "C F1\nM F1\nM F2\n");
  std::string ownMother = writeFile("warn-own.txt", pairText(MOTHER, CHILD) + pairText(CHILD, CHILD));
  result = runKinora({"-L", "-C", "20", "-e", list, ownMother, population});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ("kinora: pair record 1 names C as the mother of itself; the record gets NA\n", result.err);
  std::vector<std::string> lines = linesOf(result.out);
  ASSERT_EQ(6u, lines.size()) << result.out;
  EXPECT_EQ("C\tC\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tnone\tNA\tNA", lines[3]);
  EXPECT_EQ("2", fieldsOf(lines[0])[10]);  // the candidates of M only

  Sample shortChild = CHILD;
  shortChild.loci.pop_back();
  std::string shortRecord = writeFile("warn-short.txt", pairText(MOTHER, CHILD) + pairText(MOTHER, shortChild));
  result = runKinora({"-L", "-O", calibration, shortRecord, population});
  EXPECT_EQ(255, result.status);
  EXPECT_EQ("Pair record 1: child C has 4 loci, but the population has 5\n", result.err);
  EXPECT_EQ("", result.out);
  EXPECT_FALSE(std::ifstream(calibration).good()) << "the calibration ran before the record was checked";
}

// The calibration describes the study: a run over a window of the pairs
// file calibrates as the whole file does, the candidate-set size included,
// even when the eligibility list leaves the window's pairs fewer candidates.
TEST(KinoraRelationships, WindowCalibratesAsTheWholeStudy) {
  std::string populationFile = writeFile("window-pop.txt", populationText(FIVE_SITES, everyoneOfFiveSites()));
  std::string pairs = writeFile("window-pairs.txt", pairText(MOTHER, CHILD) + pairText(CANDIDATES[0], CHILD));
  std::string mates = writeFile("window-mates.txt", "M\tF2\nF1\tF2\nF1\tF3\nF1\tF4\nF1\tM\n");
  auto run = [&](const std::vector<std::string>& window) {
    std::vector<std::string> args{"-L", "-C", "40", "-e", mates};
    args.insert(args.end(), window.begin(), window.end());
    args.push_back(pairs);
    args.push_back(populationFile);
    return runKinora(args);
  };
  RunResult whole = run({});
  RunResult second = run({"-f", "1", "-l", "2"});
  ASSERT_EQ(0, whole.status) << whole.err;
  ASSERT_EQ(0, second.status) << second.err;
  std::vector<std::string> wholeLines = linesOf(whole.out), secondLines = linesOf(second.out);
  ASSERT_GE(wholeLines.size(), 4u);
  ASSERT_GE(secondLines.size(), 3u);
  EXPECT_EQ(fieldsOf(wholeLines[0])[10], "3");  // (2 + 4) / 2 candidates; the window alone has 4
  EXPECT_EQ(secondLines[0], wholeLines[0]);
  EXPECT_EQ(secondLines[2], wholeLines[3]);
}

}  // namespace
