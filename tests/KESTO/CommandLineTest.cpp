/*
 * Checks CommandLine, which scans argv through the global option scanner with an option string:
 * flags and parameters in any position, grouped letters, "--" and a lone "-", unknown or
 * parameterless options recorded as '?', the reordering of argv, the '+' and POSIXLY_CORRECT modes
 * that stop at the first argument, and takesParameter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "KESTO/CommandLine.h"

using KESTO::CommandLine;

namespace {

// Letters followed by ':' (e, f, n, l, p) take a parameter; m, b and s are flags.
const char KINORA_OPTIONS[] = "e:f:n:l:p:mbs";

// A command line scanned from fresh: the scanner's state is global, so each
// scan here starts it over (optind = 0 also makes glibc re-read POSIXLY_CORRECT).
struct Scan {
  Scan(std::vector<std::string> words, const char* optionString) : words(std::move(words)) {
    // The first word is the program name, which the scanner leaves out of the arguments and names
    // in its diagnostics.
    this->words.insert(this->words.begin(), "prog");
    // argv points into the strings of words, so the vector is not changed after this loop.
    for (std::string& word : this->words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    optind = 0;
    testing::internal::CaptureStderr();
    // argc leaves out the null that ends argv.
    line.reset(new CommandLine(static_cast<int>(argv.size()) - 1, argv.data(), optionString));
    diagnostics = testing::internal::GetCapturedStderr();
  }

  std::vector<std::string> args() const {
    std::vector<std::string> result;
    for (int i = 0; i < line->numArgs(); ++i) result.push_back(line->arg(i));
    return result;
  }

  std::vector<std::string> words;
  std::vector<char*> argv;
  std::unique_ptr<CommandLine> line;
  std::string diagnostics;
};

using Words = std::vector<std::string>;

}  // namespace

TEST(CommandLine, OptionsAndArgumentsInAnyOrder) {
  const Words orders[] = {
      {"-m", "pairs.txt", "pop.txt"},
      {"pairs.txt", "-m", "pop.txt"},
      {"pairs.txt", "pop.txt", "-m"},
  };
  for (const Words& words : orders) {
    Scan scan(words, KINORA_OPTIONS);
    EXPECT_EQ(scan.args(), (Words{"pairs.txt", "pop.txt"})) << words[0];
    EXPECT_TRUE(scan.line->option('m'));
    EXPECT_FALSE(scan.line->option('b'));
    EXPECT_EQ(scan.diagnostics, "");
  }
  Scan permuted({"pairs.txt", "-m", "pop.txt"}, KINORA_OPTIONS);
  EXPECT_STREQ(permuted.argv[1], "-m");  // the vector is reordered in place
}

TEST(CommandLine, ParametersAttachedSeparateAndRepeated) {
  const struct {
    Words words;
    char letter;
    const char* parameter;
  } cases[] = {
      {{"-p5", "a"}, 'p', "5"},   {{"-p", "5", "a"}, 'p', "5"},   {{"-p", "3", "a", "-p", "7"}, 'p', "7"},
      {{"a", "-mp5"}, 'p', "5"},  {{"-f", "-3", "a"}, 'f', "-3"},  // the next word is the parameter even with a dash
      {{"-e", "", "a"}, 'e', ""},
  };
  // The last of repeated options wins: -p 3 and then -p 7 gives 7.
  for (const auto& c : cases) {
    Scan scan(c.words, KINORA_OPTIONS);
    EXPECT_TRUE(scan.line->option(c.letter)) << c.words[0];
    EXPECT_EQ(scan.line->optParm(c.letter), c.parameter) << c.words[0];
    EXPECT_EQ(scan.args(), Words{"a"}) << c.words[0];
  }
}

TEST(CommandLine, GroupedFlagsAndAbsentOptions) {
  Scan scan({"-mbs", "x"}, KINORA_OPTIONS);
  for (char flag : {'m', 'b', 's'}) EXPECT_TRUE(scan.line->option(flag)) << flag;
  // A flag has an empty parameter, and so does an absent option.
  EXPECT_EQ(scan.line->optParm('m'), "");
  EXPECT_FALSE(scan.line->option('e'));
  EXPECT_EQ(scan.line->optParm('e'), "");
  EXPECT_FALSE(scan.line->option('e'));  // asking adds nothing

  // p ends the group, so the next word is its parameter.
  Scan group({"-mp", "9"}, KINORA_OPTIONS);
  EXPECT_TRUE(group.line->option('m'));
  EXPECT_EQ(group.line->optParm('p'), "9");
  EXPECT_TRUE(group.args().empty());
}

TEST(CommandLine, DoubleDashAndLoneDash) {
  // "--" ends the options and is dropped; the words after it are arguments even with a dash.
  Scan scan({"a", "--", "-x", "-m", "b"}, KINORA_OPTIONS);
  EXPECT_EQ(scan.args(), (Words{"a", "-x", "-m", "b"}));
  EXPECT_FALSE(scan.line->option('m'));
  EXPECT_FALSE(scan.line->option('x'));

  // A lone "-" is an argument, and options after it still count.
  Scan dash({"-", "-s"}, KINORA_OPTIONS);
  EXPECT_EQ(dash.args(), Words{"-"});
  EXPECT_TRUE(dash.line->option('s'));
}

TEST(CommandLine, BadOptionIsRecordedAsQuestionMark) {
  Scan scan({"pairs.txt", "-z", "-m", "pop.txt"}, KINORA_OPTIONS);
  // The unknown letter is recorded as '?', not under 'z', and scanning goes on.
  EXPECT_TRUE(scan.line->option('?'));
  EXPECT_FALSE(scan.line->option('z'));
  EXPECT_TRUE(scan.line->option('m'));
  EXPECT_EQ(scan.args(), (Words{"pairs.txt", "pop.txt"}));
  EXPECT_NE(scan.diagnostics.find("prog"), std::string::npos) << scan.diagnostics;
  EXPECT_NE(scan.diagnostics.find("'z'"), std::string::npos) << scan.diagnostics;
}

TEST(CommandLine, ParameterOptionStandingLast) {
  Scan scan({"pairs.txt", "pop.txt", "-p"}, KINORA_OPTIONS);
  // -p with no word after it is an error, recorded as '?', and p stays unset.
  EXPECT_TRUE(scan.line->option('?'));
  EXPECT_FALSE(scan.line->option('p'));
  EXPECT_EQ(scan.line->optParm('p'), "");
  EXPECT_EQ(scan.args(), (Words{"pairs.txt", "pop.txt"}));
  EXPECT_NE(scan.diagnostics.find("requires an argument"), std::string::npos) << scan.diagnostics;
}

TEST(CommandLine, EmptyOptionStringDropsDashWords) {
  // With no letters every dash word is unknown and dropped, but "--" still ends the options.
  Scan scan({"in.vcf", "-5", "out", "--", "-7"}, "");
  EXPECT_EQ(scan.args(), (Words{"in.vcf", "out", "-7"}));
  EXPECT_TRUE(scan.line->option('?'));
  EXPECT_NE(scan.diagnostics, "");
}

TEST(CommandLine, PosixlyCorrectStopsAtTheFirstArgument) {
  const Words words{"pairs.txt", "-m", "pop.txt"};
  const Words unscanned{"pairs.txt", "-m", "pop.txt"};

  // A leading '+' stops at the first argument, so "-m" stays an argument.
  Scan plus(words, "+e:f:n:l:p:mbs");
  EXPECT_EQ(plus.args(), unscanned);
  EXPECT_FALSE(plus.line->option('m'));

  // Set only around this one scan, which optind = 0 makes read the variable afresh.
  ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
  Scan posix(words, KINORA_OPTIONS);
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(posix.args(), unscanned);
  EXPECT_FALSE(posix.line->option('m'));
}

TEST(CommandLine, TakesParameter) {
  // A scan of no words, only to have a CommandLine to ask.
  Scan scan({}, "");
  CommandLine& line = *scan.line;
  const struct {
    char letter;
    const char* optionString;
    bool takes;
  } cases[] = {
      {'p', KINORA_OPTIONS, true},
      {'m', KINORA_OPTIONS, false},
      {'z', KINORA_OPTIONS, false},
      {'s', KINORA_OPTIONS, false},
      {'p', "", false},
      {':', "a:", false},
      {'a', "a:b", true},
  };
  // A letter takes a parameter when ':' follows it in the string; ':' itself never does.
  for (const auto& c : cases)
    EXPECT_EQ(line.takesParameter(c.letter, c.optionString), c.takes) << c.letter << " in " << c.optionString;
}
