// Which options go with which mode: the table of the README, row by row.
// A run the options select is named by its mode; a combination that does not
// go together is refused with one line naming both options, before any file
// is opened.

#include <getopt.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KinoraTestSupport.h"
#include "kinora/run/RunOptions.h"

using namespace kinoratest;

namespace {

struct ModeCase {
  std::vector<std::string> options;
  Mode mode;            ///< the mode that runs, when refusal is empty
  std::string refusal;  ///< the one line of a refused combination
};

/** The options parsed in process; a refusal is returned as its text. */
std::string parse(const std::vector<std::string>& options, Mode& mode) {
  std::vector<std::string> words{"kinora"};
  words.insert(words.end(), options.begin(), options.end());
  words.push_back("pairs.txt");
  words.push_back("population.txt");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  optind = 0;  // a new scan in this process
  std::ostringstream warnings;
  try {
    mode = RunOptions::fromCommandLine(static_cast<int>(words.size()), argv.data(), warnings).mode();
  } catch (const KESTO::String& refusal) {
    return refusal;
  }
  return "";
}

TEST(RunOptionsModes, EachCombinationRunsItsModeOrIsRefused) {
  const std::string notWithL = "option -n is not offered with -L: the calibration gives every pair its probability";
  const ModeCase cases[] = {
      {{}, Mode::Father, ""},
      {{"-m", "-e", "list.txt", "-p", "3", "-f", "1", "-l", "9", "-n", "5", "-w", "tally.txt", "-t", "2"},
       Mode::Father,
       ""},
      {{"-s"}, Mode::Similarity, ""},
      // -s runs whatever of the father mode's options come with it, -b included.
      {{"-s", "-b", "-n", "5", "-m", "-p", "2", "-e", "list.txt", "-f", "1", "-l", "3", "-t", "1"},
       Mode::Similarity,
       ""},
      {{"-b", "-m", "-p", "2", "-e", "list.txt", "-f", "1", "-l", "3", "-w", "tally.txt"}, Mode::BothParents, ""},
      {{"-L", "-m",   "-p", "2",   "-e", "list.txt", "-f", "1", "-l", "3",    "-w", "tally.txt",
        "-E", "0.02", "-P", "0.5", "-C", "100",      "-R", "2", "-k", "0.01", "-d", "7"},
       Mode::Relationship,
       ""},
      {{"-L", "-s"},
       Mode::Father,
       "option -L is not offered with -s: -s prints the similarity matrix and -L ranks fathers"},
      {{"-s", "-b", "-L"},
       Mode::Father,
       "option -L is not offered with -s: -s prints the similarity matrix and -L ranks fathers"},
      {{"-L", "-n", "5"}, Mode::Father, notWithL},
      {{"-L", "-b", "-P", "0.7", "-O", "calibration.txt"}, Mode::ParentPairs, ""},
      {{"-b", "-L", "-n", "5"},
       Mode::Father,
       "option -n is not offered with -L: the calibration gives every child its probability"},
      {{"-b", "-n", "5"},
       Mode::Father,
       "option -n is not offered with -b: the result lines of -b have no significance column"},
      {{"-s", "-w", "tally.txt"},
       Mode::Father,
       "option -w is not offered with -s: the similarity matrix scores no candidate, so there is no sample size to "
       "write"},
      {{"-E", "list.txt"}, Mode::Father, "option -E is a setting of -L and is not offered without -L"},
      {{"-b", "-P", "0.5"}, Mode::Father, "option -P is a setting of -L and is not offered without -L"},
      {{"-s", "-C", "10"}, Mode::Father, "option -C is a setting of -L and is not offered without -L"},
      {{"-R", "1"}, Mode::Father, "option -R is a setting of -L and is not offered without -L"},
      {{"-k", "0.01"}, Mode::Father, "option -k is a setting of -L and is not offered without -L"},
      {{"-d", "3"}, Mode::Father, "option -d is a setting of -L and is not offered without -L"},
      {{"-I", "calibration.txt"}, Mode::Father, "option -I is a setting of -L and is not offered without -L"},
      {{"-O", "calibration.txt"}, Mode::Father, "option -O is a setting of -L and is not offered without -L"},
  };
  for (const ModeCase& c : cases) {
    std::string label = ::testing::PrintToString(c.options);
    Mode mode = Mode::Father;
    std::string refusal = parse(c.options, mode);
    EXPECT_EQ(c.refusal, refusal) << label;
    if (c.refusal.empty()) {
      EXPECT_EQ(static_cast<int>(c.mode), static_cast<int>(mode)) << label;
      continue;
    }
    // The files named do not exist: the refusal comes before any is opened.
    std::vector<std::string> args = c.options;
    args.push_back("no-such-pairs.txt");
    args.push_back("no-such-population.txt");
    RunResult result = runKinora(args);
    EXPECT_EQ(255, result.status) << label;
    EXPECT_EQ(c.refusal + "\n", result.err) << label;
    EXPECT_EQ("", result.out) << label;
  }
}

// " 5" was taken and "5 " refused, hex 0x10 was taken, and -t 1e30 gave one
// thread with a warning: the numbers of -t and of the settings of -L are read
// strictly, while -f, -l, -n and -p keep their lenient reading.
TEST(RunOptionsNumbers, OurOwnOptionsTakeOnlyPlainDecimalNumbers) {
  struct Case {
    std::vector<std::string> options;
    bool taken;
  };
  const Case cases[] = {
      {{"-t", "4"}, true},
      {{"-t", " 5"}, false},
      {{"-t", "5 "}, false},
      {{"-t", "0x10"}, false},
      {{"-t", "1e30"}, false},
      {{"-t", "+3"}, false},
      {{"-t", "1025"}, false},
      {{"-t", "99999999999999999999999"}, false},
      {{"-L", "-C", "100"}, true},
      {{"-L", "-C", "1e3"}, false},
      {{"-L", "-C", "0x10"}, false},
      {{"-L", "-d", "4294967295"}, true},
      {{"-L", "-d", "4294967296"}, false},
      {{"-L", "-E", "2e-2"}, true},
      {{"-L", "-E", " 0.02"}, false},
      {{"-L", "-E", "0.02 "}, false},
      {{"-L", "-P", ".5"}, true},
      {{"-L", "-P", "0x1p-1"}, false},
      {{"-L", "-P", "nan"}, false},
      {{"-L", "-R", "1000000.0"}, true},
      {{"-L", "-R", "inf"}, false},
      {{"-L", "-k", "0.01"}, true},
      {{"-L", "-k", "0.01x"}, false},
      {{"-L", "-k", ""}, false},
      {{"-n", " 5"}, true},
      {{"-f", "0x10"}, true},
  };
  for (const Case& c : cases) {
    std::string label = ::testing::PrintToString(c.options);
    Mode mode = Mode::Father;
    std::string refusal = parse(c.options, mode);
    if (c.taken) {
      EXPECT_EQ("", refusal) << label;
      continue;
    }
    const std::string& letter = c.options[c.options.size() - 2];
    EXPECT_EQ(0u, refusal.find("option " + letter + " ")) << label << ": " << refusal;
    EXPECT_NE(std::string::npos, refusal.find(", not \"" + c.options.back() + "\"")) << label << ": " << refusal;
  }
}

}  // namespace
