#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "KESTO/NumberText.h"

namespace {

// Each piece is cut out of a longer line: the text after it must never be read.
struct PieceCase {
  const char* line;
  size_t length;
  double asDouble;
  long asLong;
};

TEST(NumberText, ReadsThePieceAloneAsTheCLibraryWould) {
  const PieceCase cases[] = {
      {"123\t456", 3, 123, 123},
      {"   \t7", 3, 0, 0},         // a blank piece does not reach the next field
      {"", 0, 0, 0},
      {"12abc", 5, 12, 12},        // trailing text ignored
      {"abc", 3, 0, 0},            // no number reads as 0
      {"-5,0,0", 2, -5, -5},
      {"0.25:50", 4, 0.25, 0},
      {"1e3", 3, 1000, 1},
      {"0x10", 4, 16, 0},
      {"1234567890", 10, 1234567890, 1234567890},
      {"000000001", 9, 1, 1},
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.asDouble, KESTO::readDouble(c.line, c.line + c.length));
    EXPECT_EQ(c.asLong, KESTO::readLong(c.line, c.line + c.length));
  }
  const std::string infinity = "inf;", nan = "nan;";
  EXPECT_TRUE(std::isinf(KESTO::readDouble(infinity.data(), infinity.data() + 3)));
  EXPECT_TRUE(std::isnan(KESTO::readDouble(nan.data(), nan.data() + 3)));
}

TEST(NumberText, LongPiecesAreReadWhole) {
  const std::string piece = std::string(100, ' ') + "42";
  EXPECT_EQ(42, KESTO::readLong(piece.data(), piece.data() + piece.size()));
}

TEST(NumberText, IntegersWrapToThirtyTwoBits) {
  EXPECT_EQ(-1, KESTO::toInt32(4294967295L));
  EXPECT_EQ(1, KESTO::toInt32(4294967297L));
  EXPECT_EQ(INT_MIN, KESTO::toInt32(2147483648L));
  EXPECT_EQ(INT_MAX, KESTO::toInt32(-2147483649L));
  const std::string text = "4294967295";
  EXPECT_EQ(-1, KESTO::readInt32(text.data(), text.data() + text.size()));
}

}  // namespace
