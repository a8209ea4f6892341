/*
 * Tests PairsBuilder through its three calls in their required order: readTable parses the
 * mother–child table, indexPopulation scans the population stream, and writePairs copies the
 * indexed individual lines under one "mother-child:" header per row. The build helper runs the
 * calls on in-memory streams and returns the written text, the per-ID messages and the skipped-row
 * count. The tests cover table syntax, missing IDs, how individual lines are recognised, and input
 * that is malformed or has changed.
 */
#include "tools/PairsBuilder.h"

#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// One loci line and four individual lines; M2's second field is a bare "Z", and the first test
// expects that line copied exactly as it stands.
const char POPULATION[] =
    "loci:\t1:100:A:G:0.5:30\t\n"
    "individual M1\t1000,0,0,3\t\n"
    "individual C1\t0,1000,0,2\t\n"
    "individual M2\tZ\t\n"
    "individual C2\t0,0,1000,1\t\n";

struct BuildResult {
  std::string output;
  std::string messages;
  int skipped;
};

BuildResult build(const std::string& table, const std::string& population) {
  PairsBuilder builder;
  std::istringstream tableStream(table);
  builder.readTable(tableStream, "table.txt");
  std::istringstream populationStream(population);
  builder.indexPopulation(populationStream, "pop.txt");
  std::ostringstream output;
  std::ostringstream messages;
  // writePairs gets back the same stream that indexPopulation read, and the indexed lines are
  // copied out of it.
  const int skipped = builder.writePairs(populationStream, output, messages);
  return {output.str(), messages.str(), skipped};
}

TEST(PairsBuilder, CopiesTheIndividualLinesOfEveryPairInTableOrder) {
  // The table mixes a '#' line, a blank line, leading blanks, a tab separator and an extra column;
  // only the two pairs remain, written in table order (M2 first) rather than population order.
  const BuildResult result = build("# mother child\n\nM2 C2\n  M1\tC1 extra column\n", POPULATION);
  EXPECT_EQ(result.output,
            "mother-child:\tM2\tC2\n"
            "individual M2\tZ\t\n"
            "individual C2\t0,0,1000,1\t\n"
            "mother-child:\tM1\tC1\n"
            "individual M1\t1000,0,0,3\t\n"
            "individual C1\t0,1000,0,2\t\n");
  EXPECT_EQ(result.messages, "");
  EXPECT_EQ(result.skipped, 0);
}

TEST(PairsBuilder, NamesEveryMissingIdWithItsLineAndSkipsItsRow) {
  const BuildResult result = build("M1 C1\nM9 C1\nM2 C7\nM8 C8\n", POPULATION);
  EXPECT_EQ(result.output,
            "mother-child:\tM1\tC1\n"
            "individual M1\t1000,0,0,3\t\n"
            "individual C1\t0,1000,0,2\t\n");
  EXPECT_EQ(result.messages,
            "line 2 of table.txt: mother 'M9' is not in population file pop.txt; row skipped\n"
            "line 3 of table.txt: child 'C7' is not in population file pop.txt; row skipped\n"
            "line 4 of table.txt: mother 'M8' is not in population file pop.txt; row skipped\n"
            "line 4 of table.txt: child 'C8' is not in population file pop.txt; row skipped\n");
  // The count is of rows, not IDs: four messages but three rows, because row 4 lacks both M8 and
  // C8 and each is named separately.
  EXPECT_EQ(result.skipped, 3);
}

TEST(PairsBuilder, FindsOnlyIndividualLinesByTheirSecondField) {
  // The loci line and other lines naming M1 are no individual lines; the
  // later of two lines with one ID counts; CRLF lines are copied verbatim and
  // a last line without newline is found.
  const std::string population =
      "M1 is not an individual line\n"
      "loci:\tM1\n"
      "individual C1 old\n"
      "individuals M1\t1,2,3\r\n"
      "individual C1 new";
  const BuildResult result = build("M1 C1\n", population);
  // The CRLF line keeps its "\r", and the unterminated last line gets a newline in the output.
  EXPECT_EQ(result.output,
            "mother-child:\tM1\tC1\n"
            "individuals M1\t1,2,3\r\n"
            "individual C1 new\n");
  EXPECT_EQ(result.skipped, 0);
}

TEST(PairsBuilder, TableLineWithOneIdIsAnErrorNamingIt) {
  PairsBuilder builder;
  std::istringstream table("M1 C1\nM2\n");
  try {
    builder.readTable(table, "table.txt");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    // Table lines are counted from 1, and the message quotes the line's single ID.
    EXPECT_STREQ(e.what(), "line 2 of table.txt: expected a mother ID and a child ID, found 'M2'");
  }
}

TEST(PairsBuilder, PopulationThatChangedAfterIndexingIsAnError) {
  PairsBuilder builder;
  std::istringstream table("M1 C1\n");
  builder.readTable(table, "table.txt");
  std::istringstream population(POPULATION);
  builder.indexPopulation(population, "pop.txt");
  std::istringstream changed("individual XX\n");
  std::ostringstream output;
  std::ostringstream messages;
  // The stream handed to writePairs no longer matches what was indexed, so it throws instead of
  // copying lines.
  EXPECT_THROW(builder.writePairs(changed, output, messages), std::runtime_error);
}

}  // namespace
