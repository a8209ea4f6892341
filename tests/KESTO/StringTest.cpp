/*
 * Pins down how KESTO::String behaves: number-to-text conversion matched against std::ostream
 * defaults, construction, concatenation, substring, field splitting, substitution, trimming, case
 * folding, search, comparison, padding, hex output and streaming. Many cases build text holding an
 * embedded NUL, because some operations treat the receiver's full length as content while others,
 * such as appending text or streaming, stop at the first NUL. Expected values are compared as
 * String against C strings, Strings or std::string.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "KESTO/String.h"

using KESTO::String;

namespace {

// Builds the String from an explicit length so that bytes after an embedded NUL are kept, as in
// bytes("a\0b", 3), whose length is 3.
String bytes(const char* text, unsigned length) { return String(text, length); }

// Converts each String to std::string so gtest can compare field lists with a
// std::vector<std::string> literal and print both on failure.
std::vector<std::string> plain(const KESTO::Vector<String>& texts) {
  return std::vector<std::string>(texts.begin(), texts.end());
}

// The reference text is whatever a default-formatted std::ostringstream prints: six significant
// digits, switching to exponent form when needed.
std::string streamed(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

// Each case is checked through both the String(double) constructor and formatDouble, so the two
// must agree; 999999.5 rounds to 1e+06 at six digits and leaves fixed form, while 999999 stays
// fixed.
TEST(StringNumbers, FloatingPointTextIsTheStreamDefault) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},      {0.00001, "1e-05"}, {123456789.0, "1.23457e+08"}, {100.0, "100"},
      {-2.5, "-2.5"},    {0.0001, "0.0001"}, {999999.0, "999999"},         {999999.5, "1e+06"},
      {1e100, "1e+100"}, {-0.0, "-0"},       {1.0 / 3, "0.333333"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(String(c.value), c.text) << c.text;
    EXPECT_EQ(KESTO::formatDouble(c.value), c.text) << c.text;
  }
  // Infinities print lower-case, with a sign only when negative.
  EXPECT_EQ(String(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(String(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(StringNumbers, FormatDoubleAgreesWithAStreamOverManyMagnitudes) {
  // Exponents run -320, -313, up to 303, so products span subnormal values up to about 1.2e308
  // (123456.75e303); ASSERT_EQ stops at the first mismatch rather than reporting every case.
  for (int exponent = -320; exponent <= 308; exponent += 7)
    for (double mantissa : {1.0, 1.5, 2.2250738585072014, 9.999995, 123456.75, -7.0000005}) {
      double value = mantissa * std::pow(10.0, exponent);
      ASSERT_EQ(KESTO::formatDouble(value), streamed(value)) << mantissa << "e" << exponent;
    }
}

// The expected texts assume a 64-bit long; every width must come out as full decimal with no
// exponent.
TEST(StringNumbers, IntegersAreWrittenInPlainDecimal) {
  EXPECT_EQ(String(-3), "-3");
  EXPECT_EQ(String(0), "0");
  EXPECT_EQ(String(4294967295u), "4294967295");
  EXPECT_EQ(String(LONG_MIN), "-9223372036854775808");
  EXPECT_EQ(String(ULONG_MAX), "18446744073709551615");
  EXPECT_EQ(String(INT_MIN), "-2147483648");
}

TEST(StringConstruction, TextAndCharacterForms) {
  // Both a null pointer and the NUL character give an empty String, while the (count, char) form
  // repeats the character.
  EXPECT_EQ(String(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(String('\0'), "");
  EXPECT_EQ(String('x'), "x");
  EXPECT_EQ(String(3, 'z'), "zzz");
  String withNul = bytes("a\0b", 3);
  EXPECT_EQ(withNul.length(), 3u);
  EXPECT_EQ(withNul[2], 'b');
}

// Appending keeps every byte of the receiver, its NUL included, but takes the argument only up to
// its first NUL, whether it is a C string, a String or a std::string; appending '\0' adds nothing.
TEST(StringConcatenation, TextKeepsTheReceiverAndCutsTheArgumentAtNul) {
  String receiver = bytes("a\0b", 3);
  EXPECT_EQ(receiver + "c", bytes("a\0bc", 4));
  EXPECT_EQ(receiver + bytes("c\0d", 3), bytes("a\0bc", 4));
  const std::string standard("c\0d", 3);
  EXPECT_EQ(receiver + standard, bytes("a\0bc", 4));
  EXPECT_EQ(receiver + '\0', receiver);
  EXPECT_EQ(String("ab") + 'c', "abc");
  EXPECT_EQ(receiver, bytes("a\0b", 3));  // unchanged
}

// Appending a number differs: the result keeps the receiver only up to its first NUL, so "a\0b" +
// 7 is "a7", and floats use the short stream form (0.1f gives 0.1).
TEST(StringConcatenation, NumbersFollowTheReceiverUpToItsNul) {
  EXPECT_EQ(bytes("a\0b", 3) + 7, "a7");
  EXPECT_EQ(String("x") + 0.1f, "x0.1");
  EXPECT_EQ(String("x") + 1e-5, "x1e-05");
  EXPECT_EQ(String("n=") + -12L, "n=-12");
  EXPECT_EQ(String("u=") + 4294967295u, "u=4294967295");
  EXPECT_EQ(String("u=") + 18446744073709551615ul, "u=18446744073709551615");
}

// substring takes begin and length as int: a negative or oversized length runs to the end, and a
// begin equal to the length gives an empty result.
TEST(StringSubstring, SignedArguments) {
  const String text("abcdef");
  EXPECT_EQ(text.substring(2, -1), "cdef");
  EXPECT_EQ(text.substring(2, 100), "cdef");
  EXPECT_EQ(text.substring(0, 2), "ab");
  EXPECT_EQ(text.substring(6, 1), "");
  // A negative begin is rejected just like one past the end; the expected message is the one
  // libstdc++ puts in substr's out_of_range.
  for (int badBegin : {7, -1, INT_MIN}) {
    try {
      text.substring(badBegin, 1);
      ADD_FAILURE() << "no error for begin " << badBegin;
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "basic_string::substr");
    }
  }
}

TEST(StringFields, RunsOfSeparatorsGiveNoEmptyFields) {
  // getFields returns a heap Vector that the caller owns, held here in a unique_ptr; text made
  // only of separators gives an empty vector.
  std::unique_ptr<KESTO::Vector<String>> fields(String("  ab\t\tcd\n").getFields(" \t\n\r"));
  EXPECT_EQ(plain(*fields), (std::vector<std::string>{"ab", "cd"}));
  fields.reset(String("a,,b,").getFields(","));
  EXPECT_EQ(plain(*fields), (std::vector<std::string>{"a", "b"}));
  fields.reset(String(" \t ").getFields(" \t"));
  EXPECT_TRUE(fields->empty());
}

TEST(StringSubstitute, LeftToRightWithoutOverlap) {
  const struct {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  } cases[] = {
      {"aaaa", "aa", "b", "bb"}, {"aaa", "aa", "b", "ba"},   {"a.b.c", ".", "::", "a::b::c"},
      {"abc", "x", "y", "abc"},  {"abcabc", "bc", "", "aa"}, {"ab", "abc", "x", "ab"},
      {"", "a", "b", ""},
  };
  // After each match the scan resumes past it, so "aaaa" with "aa" gives "bb" and "aaa" gives
  // "ba"; an empty replacement deletes each match.
  for (const auto& c : cases) EXPECT_EQ(String(c.text).substitute(c.from, c.to), c.result) << c.text;
}

// A NUL ahead of the last bytes that could hold an occurrence is copied; only
// the tail too short for one ends at its NUL (the tail was once cut at the
// first NUL after the last occurrence, dropping "bc" from "a\0bc").
TEST(StringSubstitute, NulBytesKeptUpToTheShortTail) {
  // With "xyz" on "ab\0c\0d", the four bytes where a match could start are copied, and the
  // two-byte tail "\0d" stops at its NUL, giving "ab\0c".
  const struct {
    String text;
    const char* from;
    String result;
  } cases[] = {
      {bytes("a\0bc", 4), "x", bytes("a\0bc", 4)},
      {bytes("a\0bcd", 5), "cd", bytes("a\0bZ", 4)},
      {bytes("ab\0c\0d", 6), "xyz", bytes("ab\0c", 4)},
      {bytes("abc\0", 4), "bc", "aZ"},
      {bytes("a\0", 2), "abc", "a"},
  };
  // Each failing case is labelled with its hex form, because streaming would cut the message at
  // the first embedded NUL.
  for (const auto& c : cases) EXPECT_EQ(c.text.substitute(c.from, "Z"), c.result) << String(c.text).toHex();
}

// An empty pattern returns the text unchanged instead of matching at every position.
TEST(StringSubstitute, EmptyFromTerminatesAndKeepsTheText) { EXPECT_EQ(String("abc").substitute("", "x"), "abc"); }

// trimWhitespace works in place and strips space, tab, CR, LF, vertical tab and form feed at both
// ends; the last case shows the text is also cut at its first NUL, so "ab \0cd" gives "ab".
TEST(StringTrim, WhiteSpaceAtBothEnds) {
  const struct {
    String text;
    const char* trimmed;
  } cases[] = {
      {" \tab c\r\n", "ab c"}, {"   ", ""}, {"", ""}, {"x", "x"}, {"\v\fx\f", "x"}, {bytes("ab \0cd", 6), "ab"},
  };
  for (const auto& c : cases) {
    String text = c.text;
    text.trimWhitespace();
    EXPECT_EQ(text, c.trimmed) << c.trimmed;
  }
}

// toupper and tolower fold every byte over the whole length, past the NUL too, and return a
// reference to the receiver; a byte above 127 is left as it is.
TEST(StringCase, FoldsEveryByteAndReturnsTheReceiver) {
  String text = bytes("aB\0c1", 5);
  EXPECT_EQ(&text.toupper(), &text);
  EXPECT_EQ(text, bytes("AB\0C1", 5));
  EXPECT_EQ(text.tolower(), bytes("ab\0c1", 5));
  String high("\xe9z");
  EXPECT_EQ(high.toupper(), "\xe9Z");
}

TEST(StringSearch, CountWordCharsOccursAtContains) {
  String text = bytes("a-b-\0-", 6);
  EXPECT_EQ(text.count('-'), 2);  // stops at the NUL
  EXPECT_EQ(text.count('\0'), 0);

  // Only a letter counts: digits, underscore and hyphen do not, and a letter after a NUL is not
  // seen.
  EXPECT_FALSE(String("12_-34").containsWordChar());
  EXPECT_TRUE(String("12_-3z").containsWordChar());
  EXPECT_FALSE(bytes("1\0a", 3).containsWordChar());

  // occursAt needs the whole pattern at exactly that position; an empty pattern matches at any
  // position up to the length (10 here) but not past it, and a negative position never matches.
  const String header("#CHROM\tPOS");
  EXPECT_TRUE(header.occursAt("#CHROM", 0));
  EXPECT_TRUE(header.occursAt("POS", 7));
  EXPECT_FALSE(header.occursAt("POSX", 7));
  EXPECT_FALSE(header.occursAt("CHROM", 0));
  EXPECT_TRUE(header.occursAt("", 10));
  EXPECT_FALSE(header.occursAt("", 11));
  EXPECT_FALSE(header.occursAt("#", -1));

  // contains is case-sensitive, and the empty pattern is always found.
  EXPECT_TRUE(header.contains("M\tP"));
  EXPECT_TRUE(header.contains(""));
  EXPECT_FALSE(header.contains("pos"));
  EXPECT_TRUE(header.contains(bytes("POS\0zz", 6)));  // the argument ends at its NUL
}

TEST(StringCompare, StricmpAnswersWhetherTheTextsDiffer) {
  // stricmp returns true when the texts differ ignoring case, the reverse of a zero-means-equal
  // strcmp; a prefix counts as different.
  EXPECT_FALSE(String("ABC").stricmp("abc"));
  EXPECT_TRUE(String("abc").stricmp("abd"));
  EXPECT_TRUE(String("abc").stricmp("ab"));

  // localMatch is judged on its two arguments and a count n, the receiver here being empty; only
  // the first n characters are compared, so n of 0 matches anything.
  const String any;
  EXPECT_TRUE(any.localMatch("abcx", "abcy", 3));
  EXPECT_FALSE(any.localMatch("abcx", "abcy", 4));
  EXPECT_TRUE(any.localMatch("a", "b", 0));
}

TEST(StringEdit, PadTruncateChop) {
  // padOrTruncate sets the length to n, padding with spaces or cutting; chop drops the last
  // character and throws length_error on an empty String.
  String text("ab");
  text.padOrTruncate(3);
  EXPECT_EQ(text, "ab ");
  text = "abcd";
  text.padOrTruncate(3);
  EXPECT_EQ(text, "abc");
  text.chop();
  EXPECT_EQ(text, "ab");
  String empty;
  EXPECT_THROW(empty.chop(), std::length_error);
}

TEST(StringHex, DigitsWithoutPaddingOrPrefix) {
  String any;
  const struct {
    unsigned n;
    const char* hex;
  } cases[] = {{255, "FF"}, {0, "0"}, {16, "10"}, {10, "A"}, {4294967295u, "FFFFFFFF"}};
  // Digits are upper-case, with no leading zeros or prefix, and 0 gives "0"; toHex writes each
  // byte as \x plus those digits, so 10 becomes \xA and a NUL becomes \x0.
  for (const auto& c : cases) EXPECT_EQ(any.decimalToHex(c.n), c.hex) << c.n;

  EXPECT_EQ(String("A\n").toHex(), "\\x41\\xA");
  EXPECT_EQ(bytes("\0\xff", 2).toHex(), "\\x0\\xFF");
}

TEST(StringStream, WritesUpToTheFirstNul) {
  std::ostringstream out;
  // Only "ab" is written before the '|', since streaming stops at the first NUL.
  out << bytes("ab\0cd", 5) << '|';
  EXPECT_EQ(out.str(), "ab|");
}
