/*
 * Tests how one sample column of a VCF record is read against its FORMAT field. FormatLayout::read
 * counts the keys and finds where PL and DP sit. SampleValues::readColumn uses that layout and a
 * PerMilleConverter to turn the first three PL values into a per-mille triple, and DP into a
 * depth. A column that cannot be read gives a missing triple and a depth of 0.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "genoprep/FormatLayout.h"
#include "genoprep/SampleValues.h"

using namespace genoprep;
using KESTO::TextSpan;

namespace {

TextSpan span(const std::string& text) { return TextSpan{text.data(), text.data() + text.size()}; }

// The pseudocount defaults to 0, so the per-mille values come from PL alone.
SampleValues readColumn(const std::string& format, const std::string& column, float pseudocount = 0.0f) {
  PerMilleConverter converter(pseudocount);
  return SampleValues::readColumn(span(column), FormatLayout::read(span(format)), converter);
}

TEST(FormatLayout, FindsPlAndDpAmongRunsOfColons) {
  std::string format = "GT::PL:DP";
  // "GT::PL:DP" gives 3 keys, with PL at 1 and DP at 2, because a run of colons counts as a single
  // separator.
  FormatLayout layout = FormatLayout::read(span(format));
  EXPECT_EQ(layout.keyCount, 3);
  EXPECT_EQ(layout.plIndex, 1);
  EXPECT_EQ(layout.dpIndex, 2);
}

TEST(FormatLayout, RepeatedKeyTakesTheLastAndAbsentKeysAreMinusOne) {
  std::string repeated = "PL:GT:PL";
  EXPECT_EQ(FormatLayout::read(span(repeated)).plIndex, 2);
  std::string withoutBoth = "GT:GQ";
  FormatLayout layout = FormatLayout::read(span(withoutBoth));
  EXPECT_EQ(layout.plIndex, -1);
  EXPECT_EQ(layout.dpIndex, -1);
  std::string lookalikes = "PLX:DPS";
  // Keys must match whole, so PLX is not taken as PL.
  EXPECT_EQ(FormatLayout::read(span(lookalikes)).plIndex, -1);
}

TEST(SampleValues, ReadsTripleAndDepth) {
  SampleValues values = readColumn("GT:PL:DP", "0/0:0,30,300:12");
  EXPECT_FALSE(values.triple.isMissing());
  EXPECT_EQ(values.triple.p[0], 999.0f);
  EXPECT_EQ(values.triple.p[1], 1.0f);
  EXPECT_EQ(values.triple.p[2], 0.0f);
  EXPECT_EQ(values.depth, 12);
}

TEST(SampleValues, PlWithMoreThanThreeValuesIsReadFromItsFirstThreeAndFlagged) {
  SampleValues six = readColumn("GT:PL", "0/0:0,30,300,40,50,60");
  EXPECT_EQ(six.triple.p[0], 999.0f);
  EXPECT_TRUE(six.morePlValues);
  EXPECT_FALSE(readColumn("GT:PL", "0/0:0,30,300").morePlValues);
}

struct MissingCase {
  const char* format;
  const char* column;
};

class MissingColumn : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingColumn, GivesMissingTripleAndDepthZero) {
  SampleValues values = readColumn(GetParam().format, GetParam().column);
  EXPECT_TRUE(values.triple.isMissing());
  EXPECT_EQ(values.depth, 0);
}

INSTANTIATE_TEST_SUITE_P(Columns, MissingColumn,
                         ::testing::Values(MissingCase{"GT:PL:DP", "./."},            // fewer parts than keys
                                           MissingCase{"GT:PL:DP", "0/0:.:3"},        // a PL of one value
                                           MissingCase{"GT:PL:DP", "0/0:0,30:3"},     // a PL of two values
                                           MissingCase{"GT:PL:DP", "0/0::0,30,300"},  // the run of colons hides a part
                                           MissingCase{"GT:PL:DP", "0/0:0,30,300:12:9"},
                                           MissingCase{"GT:DP", "0/0:12"}));  // no PL in this record's FORMAT

TEST(SampleValues, LikelihoodsUnderflowingToZeroGiveAMissingTriple) {
  // PL values this large give likelihoods that underflow to zero, so no triple can be formed.
  EXPECT_TRUE(readColumn("GT:PL:DP", "0/0:500,600,700:12").triple.isMissing());
}

TEST(SampleValues, FormatWithoutDpGivesDepthZero) {
  SampleValues values = readColumn("GT:PL", "0/1:30,0,30");
  EXPECT_FALSE(values.triple.isMissing());
  // PL 30, 0, 30 puts the heterozygous entry at 998 per mille.
  EXPECT_EQ(values.triple.p[1], 998.0f);
  EXPECT_EQ(values.depth, 0);
}

TEST(SampleValues, ReadsLikeTheCLibrary) {
  // Runs of commas count as one; further PL values are ignored; DP reads as strtol does.
  SampleValues values = readColumn("PL:DP", "0,,30,,300,5:12x");
  EXPECT_EQ(values.triple.p[0], 999.0f);
  EXPECT_EQ(values.depth, 12);
  EXPECT_EQ(readColumn("PL:DP", "0,30,300:.").depth, 0);
  EXPECT_EQ(readColumn("PL:DP", "0,30,300:-7").depth, -7);
  EXPECT_EQ(readColumn("PL:DP", "0,30,300:4294967297").depth, 1);  // wraps to 32 bits
  EXPECT_EQ(readColumn("PL:DP", "0,3,30:1", 0.1f).triple.p[2], 77.0f);
}

}  // namespace
