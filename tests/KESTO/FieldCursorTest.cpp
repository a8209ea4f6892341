/*
 * Checks the field cursors over a TextSpan: FieldCursor splits at one separator character,
 * LineFieldCursor at blanks, tabs, carriage returns and newlines. Runs of separators count as one,
 * no empty token comes from either end, and the end of the span is never read past.
 */
#include "KESTO/FieldCursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using KESTO::FieldCursor;
using KESTO::LineFieldCursor;
using KESTO::TextSpan;

// Takes the cursor by value, so each call reads every token from the cursor's current place.
template <class Cursor>
std::vector<std::string> tokens(Cursor cursor) {
  std::vector<std::string> result;
  TextSpan token;
  while (cursor.next(token)) result.push_back(token.text());
  return result;
}

typedef std::vector<std::string> Tokens;

struct SplitCase {
  std::string text;
  Tokens expected;
};

TEST(FieldCursor, RunsOfSeparatorsCountAsOneAndEndsGiveNoEmptyToken) {
  const SplitCase cases[] = {
      {"", {}},
      {":::", {}},
      {"a", {"a"}},
      {"1:1200:A:G:0.25:50", {"1", "1200", "A", "G", "0.25", "50"}},
      {"::a::b:", {"a", "b"}},
      {"a b:c", {"a b", "c"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TextSpan text{c.text.data(), c.text.data() + c.text.size()};
    EXPECT_EQ(c.expected, tokens(FieldCursor(text, ':')));
    // countRest agrees with the number of tokens next gives.
    EXPECT_EQ(c.expected.size(), FieldCursor(text, ':').countRest());
  }
}

TEST(FieldCursor, LineFieldsSplitAtBlanksTabsNewlinesAndCarriageReturns) {
  const std::string line = " \tindividual a\r\t1,2\v3 \n";
  const TextSpan text{line.data(), line.data() + line.size()};
  // A vertical tab is not a separator, so it stays inside the token.
  EXPECT_EQ(Tokens({"individual", "a", "1,2\v3"}), tokens(LineFieldCursor(text)));
  EXPECT_EQ(3u, LineFieldCursor(text).countRest());
}

TEST(FieldCursor, NeverReadsPastTheEndOfThePiece) {
  const std::string line = "1,2,3\t4";
  EXPECT_EQ(Tokens({"1", "2"}), tokens(FieldCursor(line.data(), line.data() + 3, ',')));
}

TEST(FieldCursor, ReadsSeveralTokensAndTellsWhetherMoreAreLeft) {
  const std::string text = ",1,,2,3,";
  FieldCursor cursor(text.data(), text.data() + text.size(), ',');
  TextSpan parts[2];
  // next(parts, n) fills up to n spans and returns how many it found.
  ASSERT_EQ(2u, cursor.next(parts, 2));
  EXPECT_EQ("1", parts[0].text());
  EXPECT_EQ("2", parts[1].text());
  EXPECT_TRUE(cursor.hasNext());
  EXPECT_EQ(1u, cursor.countRest());
  EXPECT_EQ(1u, cursor.next(parts, 2));
  EXPECT_EQ("3", parts[0].text());
  EXPECT_FALSE(cursor.hasNext());
  EXPECT_EQ(0u, cursor.next(parts, 2));
}

TEST(FieldCursor, MovesOnFromAPositionReadInPlace) {
  const std::string text = "12,34 56";
  LineFieldCursor cursor(text.data(), text.data() + text.size());
  ASSERT_TRUE(cursor.hasNext());
  // rest().begin + 5 is the blank after "12,34".
  cursor.moveTo(cursor.rest().begin + 5);  // past "12,34", as a caller parsing in place would
  EXPECT_EQ(Tokens({"56"}), tokens(cursor));
}

}  // namespace
