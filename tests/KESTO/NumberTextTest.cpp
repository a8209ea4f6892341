/*
 * Tests the NumberText readers, which parse a number from the piece [begin, end) of a line the way
 * the C library would parse that piece alone. They never look past end. Further tests check that
 * toInt32 and readInt32 wrap to 32 bits. They also check that readDigitRun reads only unsigned
 * decimal digits and saturates at DIGIT_RUN_LIMIT.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "KESTO/NumberText.h"

namespace {

// Each piece is cut out of a longer line: the text after it must never be read.
struct PieceCase {
  const char* line;
  // The line is often longer than length, and the readers must stop at line + length.
  size_t length;
  double asDouble;
  long asLong;
};

TEST(NumberText, ReadsThePieceAloneAsTheCLibraryWould) {
  // The double and long readers part ways where integer parsing stops: "1e3" and "0x10" read as
  // 1000 and 16 as doubles but as 1 and 0 as longs, and "0.25" reads as 0 as a long.
  const PieceCase cases[] = {
      {"123\t456", 3, 123, 123},
      {"   \t7", 3, 0, 0},  // a blank piece does not reach the next field
      {"", 0, 0, 0},
      {"12abc", 5, 12, 12},  // trailing text ignored
      {"abc", 3, 0, 0},      // no number reads as 0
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
  // The semicolon after each word lies past the end given, at offset 3.
  const std::string infinity = "inf;", nan = "nan;";
  EXPECT_TRUE(std::isinf(KESTO::readDouble(infinity.data(), infinity.data() + 3)));
  EXPECT_TRUE(std::isnan(KESTO::readDouble(nan.data(), nan.data() + 3)));
}

TEST(NumberText, LongPiecesAreReadWhole) {
  // All hundred leading blanks must be skipped to reach the digits.
  const std::string piece = std::string(100, ' ') + "42";
  EXPECT_EQ(42, KESTO::readLong(piece.data(), piece.data() + piece.size()));
}

TEST(NumberText, IntegersWrapToThirtyTwoBits) {
  // The value is taken modulo 2^32. 4294967295 is 2^32 - 1 and becomes -1, and 2147483648 is 2^31
  // and becomes INT_MIN.
  EXPECT_EQ(-1, KESTO::toInt32(4294967295L));
  EXPECT_EQ(1, KESTO::toInt32(4294967297L));
  EXPECT_EQ(INT_MIN, KESTO::toInt32(2147483648L));
  EXPECT_EQ(INT_MAX, KESTO::toInt32(-2147483649L));
  const std::string text = "4294967295";
  EXPECT_EQ(-1, KESTO::readInt32(text.data(), text.data() + text.size()));
}

struct DigitRunCase {
  const char* text;
  size_t runLength;
  uint32_t value;
};

TEST(NumberText, DigitRunsAreExactBelowTheLimitAndSaturateAbove) {
  const DigitRunCase cases[] = {
      {"", 0, 0},
      {"x12", 0, 0},
      {"-5", 0, 0},  // no sign
      {" 5", 0, 0},  // no blanks
      {"1000,0", 4, 1000},
      {"0.5", 1, 0},
      {"999999999", 9, 999999999},
      {"1000000000", 10, KESTO::DIGIT_RUN_LIMIT},
      {"99999999999999999999,", 20, KESTO::DIGIT_RUN_LIMIT},
      {"0000000000000012\t", 16, 12},  // leading zeros do not count toward the limit
  };
  for (const DigitRunCase& c : cases) {
    SCOPED_TRACE(c.text);
    const char* end = c.text + std::strlen(c.text);
    // Starting at 77 shows that readDigitRun writes 0 even when it reads no digit.
    uint32_t value = 77;
    // The returned pointer is one past the last digit consumed.
    EXPECT_EQ(c.text + c.runLength, KESTO::readDigitRun(c.text, end, value));
    EXPECT_EQ(c.value, value);
  }
  const std::string line = "123456";
  uint32_t value = 0;
  // An end two characters in cuts "123456" down to "12".
  EXPECT_EQ(line.data() + 2, KESTO::readDigitRun(line.data(), line.data() + 2, value));
  EXPECT_EQ(12u, value);
}

}  // namespace
