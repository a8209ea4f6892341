// kinora -b -L on the five-site fixture: the header, the result and pair
// lines, calibration files (and those of -L refused), and bad children files.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FiveSiteFixture.h"
#include "KinoraTestSupport.h"
#include "tests/support/TextSplit.h"

using namespace kinoratest;

namespace {

// Splits captured output into lines; the header test below expects exactly eight of them for a
// one-child run.
std::vector<std::string> linesOf(const std::string& text) { return testsupport::split(text, '\n'); }
std::vector<std::string> fieldsOf(const std::string& line) { return testsupport::split(line, '\t'); }

// The exact second line of the output: 14 tab-separated column names, matching the 14 fields the
// test expects on each child line.
const char* const COLUMNS =
    "#child\tparent1\tparent2\tLOD_parents\tkey\tkey_margin\talternative\tLLR_alt\tsites\twindow_deficit\t"
    "p_parents\tcall\tkey_parent1\tkey_parent2";

// Rewritten under the same name on every call, holding every member of the five-site fixture.
std::string populationFile() {
  return writeFile("parent-pairs-pop.txt", populationText(FIVE_SITES, everyoneOfFiveSites()));
}

// The fixed flags come first and the caller's options after them, so the children file and the
// population file are always the last two arguments. "-C 40" shows up as the value after
// "pseudo-children" in the header.
RunResult runParentPairs(const std::string& children, const std::vector<std::string>& extra) {
  std::vector<std::string> args{"-b", "-L", "-C", "40"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(children);
  args.push_back(populationFile());
  return runKinora(args);
}

// Writes a plain "children" line followed by two copies of the CHILD record; the header test
// counts exactly one child result line from this file.
std::string childFile() {
  return writeFile("parent-pairs-children.txt", "children\n" + individualLine(CHILD) + individualLine(CHILD));
}

TEST(KinoraParentPairs, HeaderResultAndPairLinesAgree) {
  RunResult result = runParentPairs(childFile(), {"-p", "3", "-t", "1", "-f", "1"});
  ASSERT_EQ(0, result.status) << result.err;
  std::vector<std::string> lines = linesOf(result.out);
  // Header, columns, one child (record 1) with three pair lines, blank, mean.
  ASSERT_EQ(lines.size(), 8u) << result.out;
  // The header alternates labels and values: field 7 "pseudo-children" is followed by 40, and
  // field 9 "candidates" by 5.
  std::vector<std::string> header = fieldsOf(lines[0]);
  ASSERT_EQ(header.size(), 19u);
  EXPECT_EQ(header[0], "#thresholds");
  EXPECT_EQ(header[7], "pseudo-children");
  EXPECT_EQ(header[8], "40");
  EXPECT_EQ(header[9], "candidates");
  EXPECT_EQ(header[10], "5");  // every member but the child
  EXPECT_EQ(header[13], "mean_relatives");
  EXPECT_EQ(lines[1], COLUMNS);
  // On the child line, field 0 is the child, fields 1 and 2 are the chosen parents, field 4 is the
  // key and field 11 is the call.
  std::vector<std::string> fields = fieldsOf(lines[2]);
  ASSERT_EQ(fields.size(), 14u);
  EXPECT_EQ(fields[0], "C");
  EXPECT_NE(fields[1], "C");
  EXPECT_NE(fields[2], "C");
  EXPECT_TRUE(fields[11] == "strict" || fields[11] == "relaxed" || fields[11] == "none") << fields[11];
  // Starting at 1e300 lets rank 0 pass, so the check only requires that the keys never rise from
  // one rank to the next.
  double previousKey = 1e300;
  for (int rank = 0; rank < 3; ++rank) {
    // Each pair line has 7 fields: 1 is "pair", 2 is the rank, 3 is the key, and 5 and 6 are the
    // two parents. The "-p 3" option yields ranks 0, 1 and 2.
    std::vector<std::string> pair = fieldsOf(lines[3 + rank]);
    ASSERT_EQ(pair.size(), 7u) << lines[3 + rank];
    EXPECT_EQ(pair[1], "pair");
    EXPECT_EQ(pair[2], std::to_string(rank));
    EXPECT_LE(std::stod(pair[3]), previousKey);
    previousKey = std::stod(pair[3]);
    if (rank == 0) {
      EXPECT_EQ(pair[3], fields[4]);  // the key
      // The top-ranked pair must be the pair reported on the child line, in the same order.
      EXPECT_EQ(pair[5] + pair[6], fields[1] + fields[2]);
    }
  }
  EXPECT_EQ(lines[6], "");
  // rfind from position 0 returns 0 only when the line starts with the prefix.
  EXPECT_EQ(lines[7].rfind("#mean sample size: ", 0), 0u);
}

// A calibration written with -O reads back with -I to the same output; a
// file of the other calibrating mode is refused both ways.
TEST(KinoraParentPairs, CalibrationFilesReadBackAndThoseOfTheFatherModeAreRefused) {
  std::string file = scratchPath("parent-pairs-calibration.txt");
  RunResult written = runParentPairs(childFile(), {"-p", "2", "-O", file});
  ASSERT_EQ(0, written.status) << written.err;
  // Reading the calibration back must reproduce the output exactly, and the test expects a
  // different -t value not to change it once -I is given.
  EXPECT_EQ(runParentPairs(childFile(), {"-p", "2", "-I", file}).out, written.out);
  EXPECT_EQ(runParentPairs(childFile(), {"-p", "2", "-I", file, "-t", "2"}).out, written.out);

  std::string pairs = writeFile("parent-pairs-pairs.txt", pairText(MOTHER, CHILD));
  // Without -b the father mode runs; given a file written by -b -L, it must exit with 255.
  RunResult fathers = runKinora({"-L", "-C", "40", "-I", file, pairs, populationFile()});
  EXPECT_EQ(255, fathers.status);
  EXPECT_NE(fathers.err.find("was not made by -L"), std::string::npos) << fathers.err;
  std::string fatherFile = scratchPath("father-calibration.txt");
  // A calibration written by -L alone must be refused by -b -L with status 255, and nothing may
  // reach stdout.
  ASSERT_EQ(0, runKinora({"-L", "-C", "40", "-O", fatherFile, pairs, populationFile()}).status);
  RunResult parents = runParentPairs(childFile(), {"-I", fatherFile});
  EXPECT_EQ(255, parents.status);
  EXPECT_NE(parents.err.find("was not made by -b -L"), std::string::npos) << parents.err;
  EXPECT_EQ("", parents.out);
}

TEST(KinoraParentPairs, BadChildrenFiles) {
  // The line ends "<last locus>\t\n": drop the last locus.
  std::string shortChild = individualLine(CHILD);
  // The line ends "...\t<last locus>\t\n". Searching back from size()-3 starts inside the last
  // locus, finds the tab before it, and erases everything after that tab, so four loci remain.
  shortChild.erase(shortChild.find_last_of('\t', shortChild.size() - 3) + 1);
  shortChild += "\n";
  // Each case gives the file name, its text, the expected exit status and a message that must
  // appear on stderr.
  const struct {
    const char* name;
    std::string text;
    int status;
    const char* message;
  } cases[] = {
      {"no-children.txt", "nothing here\n", 0, "holds no individual record"},
      {"short-child.txt", shortChild, 255, "Child record 0: C has 4 loci, but the population has 5"},
  };
  for (const auto& c : cases) {
    RunResult result = runParentPairs(writeFile(c.name, c.text), {});
    EXPECT_EQ(c.status, result.status) << c.name << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
  }
}

}  // namespace
