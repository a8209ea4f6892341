/*
 * Tests KESTO::Regex: preprocess rewrites its escape dialect into bracket classes, and searching
 * and matching follow the engine's syntax. Other tests cover groups through operator[] and
 * getMatchIndices, compile errors, the cached static search and match, substitute and split. A
 * Regex remembers the subject of its last successful search or match. operator[] and
 * getEntireMatch throw NO_SUBSTRATE when there is none, which is the case before any attempt,
 * after a failed one and after compiling again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "KESTO/Regex.h"

using KESTO::Regex;
using KESTO::String;

namespace {

const char NO_SUBSTRATE[] = "No substrate in KESTO::Regex::operator[]";

// The error a String-throwing call raised, or "" when it raised none.
template <class Call>
std::string thrownText(Call call) {
  try {
    call();
  } catch (const String& error) {
    return error;
  } catch (const char* error) {
    return error;
  }
  return "";
}

// split hands back heap-allocated pieces in a heap-allocated vector. This copies them into
// std::strings and deletes each piece and the vector.
std::vector<std::string> taken(KESTO::Vector<String*>* pieces) {
  std::vector<std::string> copies;
  for (String* piece : *pieces) {
    copies.push_back(*piece);
    delete piece;
  }
  delete pieces;
  return copies;
}

}  // namespace

TEST(RegexDialect, PreprocessRewritesEscapes) {
  const struct {
    const char* pattern;
    const char* rewritten;
  } cases[] = {
      {"\\d+", "[[:digit:]]+"},
      {"\\D\\s\\S\\w\\W", "[^[:digit:]][[:blank:][:space:]][^[:blank:][:space:]][[:alnum:]][^[:alnum:]]"},
      {"\\a\\A\\c\\C\\g\\G", "[[:alpha:]][^[:alpha:]][[:cntrl:]][^[:cntrl:]][[:graph:]][^[:graph:]]"},
      {"\\l\\L\\p\\P\\u\\U\\x\\X",
       "[[:lower:]][^[:lower:]][[:print:]][^[:print:]][[:upper:]][^[:upper:]][[:xdigit:]][^[:xdigit:]]"},
      {"a\\.b", "a.b"},
      {"\\(\\)\\[\\]\\{\\}", "\\(\\)\\[\\]\\{\\}"},
      {"a\\\\", "a\\"},
      {"end\\", "end\\"},
      {"a{2}", "a{2}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Regex::preprocess(c.pattern), c.rewritten) << c.pattern;
}

TEST(RegexDialect, SearchesInTheEnginesSyntax) {
  const struct {
    const char* pattern;
    const char* subject;
    bool found;
    const char* entireMatch;
  } cases[] = {
      {"\\d+", "x123y", true, "123"},
      {"a{2}", "aa", false, ""},
      {"a{2}", "xa{2}", true, "a{2}"},
      {"a\\.b", "axb", true, "axb"},
      {"a\\.b", "a.b", true, "a.b"},
      {"^mother-child:", "mother-child: m c", true, "mother-child:"},
      {"^mother-child:", " mother-child: m c", false, ""},
      {"^individual", "x\nindividual 7", true, "individual"},  // anchors also after a newline
      {"\\(x\\)", "f(x)", true, "(x)"},
      {"cat|dog", "hotdog", true, "dog"},
      {"a+", "baaa", true, "aaa"},
      {"\\w+", "__ab9_", true, "ab9"},  // \w has no underscore
      {"*a", "x*a", true, "*a"},        // a leading star is an ordinary character
      {"[z-a]", "z-a", false, ""},      // a reversed range is empty
      {"a.c", "a\nc", false, ""},
  };
  for (const auto& c : cases) {
    Regex regex(c.pattern);
    String subject(c.subject);
    ASSERT_EQ(regex.search(subject), c.found) << c.pattern << " in " << c.subject;
    if (c.found) {
      EXPECT_EQ(regex.getEntireMatch(), c.entireMatch) << c.pattern;
    }
  }
}

TEST(RegexGroups, AlleleFrequencyField) {
  Regex regex("AF=([^;]+)");
  EXPECT_EQ(regex.getNumSubexpressions(), 1);
  String info("DP=10;AF=0.25;MQ=60");
  ASSERT_TRUE(regex.search(info));
  EXPECT_EQ(regex[1], "0.25");
  EXPECT_EQ(regex[0], "AF=0.25");
  int begin, end;
  regex.getMatchIndices(1, begin, end);
  // In "DP=10;AF=0.25;MQ=60" the group begins at offset 9, after "AF=" at 6. The end of 13 is
  // exclusive, which spans the four characters of "0.25".
  EXPECT_EQ(begin, 9);
  EXPECT_EQ(end, 13);
  // Every opening parenthesis counts as a group, nested ones included, so this pattern has 3.
  EXPECT_EQ(Regex("(a)|(b(c))").getNumSubexpressions(), 3);
}

TEST(RegexGroups, GroupOutsideTheMatch) {
  Regex regex("(a)|(b)");
  String subject("b");
  ASSERT_TRUE(regex.search(subject));
  int begin, end;
  regex.getMatchIndices(1, begin, end);
  // Group 1 took no part in the match, so its indices are -1 and operator[] throws out_of_range
  // rather than returning an empty string.
  EXPECT_EQ(begin, -1);
  EXPECT_EQ(end, -1);
  EXPECT_THROW(regex[1], std::out_of_range);
  EXPECT_EQ(regex[2], "b");
  EXPECT_THROW(regex[3], std::out_of_range);  // beyond the pattern's groups
}

TEST(RegexGroups, NoSubstrateBeforeAMatchAndAfterAFailure) {
  Regex regex("A(F)");
  EXPECT_EQ(thrownText([&] { regex[0]; }), NO_SUBSTRATE);
  String hit("xAF"), miss("xyz");
  ASSERT_TRUE(regex.search(hit));
  EXPECT_EQ(regex[1], "F");
  EXPECT_FALSE(regex.search(miss));
  EXPECT_EQ(thrownText([&] { regex.getEntireMatch(); }), NO_SUBSTRATE);
  String prefix("AFx");
  // match is anchored at the start: "AFx" matches, but "xAF" does not, although search found "AF"
  // in it. That failure then clears the remembered subject.
  ASSERT_TRUE(regex.match(prefix));
  EXPECT_EQ(regex[1], "F");
  EXPECT_FALSE(regex.match(hit));
  EXPECT_EQ(thrownText([&] { regex[1]; }), NO_SUBSTRATE);
}

TEST(RegexMatch, AnchoredAtTheStartOnly) {
  Regex regex("ab*");
  String prefix("abbbx"), inner("xab");
  ASSERT_TRUE(regex.match(prefix));
  EXPECT_EQ(regex[0], "abbb");
  EXPECT_FALSE(regex.match(inner));
  Regex empty("b*");
  EXPECT_TRUE(empty.match(inner));  // an empty match is a match
  EXPECT_EQ(empty[0], "");
}

TEST(RegexErrors, TheEnginesMessages) {
  EXPECT_EQ(thrownText([] { Regex regex("AF=([^;]+"); }), "Unmatched ( or \\(");
  EXPECT_EQ(thrownText([] { Regex regex("a)"); }), "Unmatched ) or \\)");
  EXPECT_EQ(thrownText([] { Regex regex("[abc"); }), "Unmatched [, [^, [:, [., or [=");
}

TEST(RegexStatic, CachedMatchAndSearch) {
  KESTO::Map<String, Regex*>& cache = Regex::precompiledPatterns();
  const String pattern("^cached-\\d");
  size_t before = cache.size();
  // Three calls on one pattern add only one entry, because the compiled Regex is reused.
  EXPECT_TRUE(Regex::search(pattern, "cached-1"));
  EXPECT_FALSE(Regex::search(pattern, " cached-1"));
  EXPECT_TRUE(Regex::match(pattern, "cached-2 and more"));
  EXPECT_EQ(cache.size(), before + 1);
  ASSERT_TRUE(cache.isDefined(pattern));  // keyed by the pattern as written

  // A pattern that fails to compile throws the engine's message and is not left in the cache.
  EXPECT_EQ(thrownText([] { Regex::search("cached(", "x"); }), "Unmatched ( or \\(");
  EXPECT_FALSE(cache.isDefined("cached("));
}

TEST(RegexSubstitute, LiteralReplacementOfEveryMatch) {
  const struct {
    const char* pattern;
    const char* replacement;
    const char* subject;
    const char* result;
  } cases[] = {
      {"b+", "X", "abbcb", "aXcX"}, {";", "\\1&", "a;b", "a\\1&b"},  // the replacement is taken literally
      {"\\d", "#", "", ""},         {"z", "#", "abc", "abc"},
      {"x*", "-", "abc", "-a-b-c"},  // an empty match keeps the character it stands before
      {"^a", "_", "aaa", "_aa"},
  };
  for (const auto& c : cases) EXPECT_EQ(Regex::substitute(c.pattern, c.replacement, c.subject), c.result) << c.pattern;
}

TEST(RegexSplit, NonEmptyPiecesBetweenMatches) {
  using Pieces = std::vector<std::string>;
  // Empty pieces are dropped, and "x*" splits between every pair of characters.
  EXPECT_EQ(taken(Regex::split(",+", ",a,,b,")), (Pieces{"a", "b"}));
  EXPECT_EQ(taken(Regex::split("\\s+", "one two\tthree")), (Pieces{"one", "two", "three"}));
  EXPECT_EQ(taken(Regex::split(",", "")), Pieces{});
  EXPECT_EQ(taken(Regex::split(",", "abc")), Pieces{"abc"});
  EXPECT_EQ(taken(Regex::split("x*", "ab")), (Pieces{"a", "b"}));
}

TEST(RegexSubstitute, KeepsTheRememberedMatch) {
  Regex regex("a(\\d)");
  String subject("xa1");
  ASSERT_TRUE(regex.search(subject));
  // substitute and split on the instance use its own pattern on other text, yet regex[1] still
  // reports the earlier match.
  EXPECT_EQ(regex.substitute("a7a8a9", "-"), "---");
  delete regex.split("a7a8");
  EXPECT_EQ(regex[1], "1");
}

TEST(RegexCompile, CompilingAgainForgetsTheLastMatch) {
  Regex regex("(b+)");
  String subject("abbc");
  ASSERT_TRUE(regex.search(subject));
  regex.compile();
  EXPECT_EQ(thrownText([&] { regex[0]; }), NO_SUBSTRATE);
  ASSERT_TRUE(regex.search(subject));
  EXPECT_EQ(regex[1], "bb");
}
