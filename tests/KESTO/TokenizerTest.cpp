/*
 * Checks how KESTO::StrTokenizer splits text at any byte of a separator set, skipping runs of
 * separators. Each case is run through three ways of collecting tokens, which must agree:
 * getTokenStrings, the hasMoreTokens/nextToken loop and getAllTokens. The first and last return
 * heap containers that the caller frees, and getAllTokens also hands over each String. An empty
 * separator set makes every byte that is not a letter a separator. A tokenizer can be built with
 * separators only and given text later with tokenizeThis.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KESTO/StrTokenizer.h"

using KESTO::String;
using KESTO::StrTokenizer;

namespace {

// hasMoreTokens is checked before each nextToken, so the loop ends without a trailing empty token.
std::vector<std::string> nextTokens(StrTokenizer& tokenizer) {
  std::vector<std::string> tokens;
  while (tokenizer.hasMoreTokens()) tokens.push_back(tokenizer.nextToken());
  return tokens;
}

std::vector<std::string> tokenStrings(const char* text, const char* separators) {
  StrTokenizer tokenizer(text, separators);
  std::unique_ptr<KESTO::Vector<String>> tokens(tokenizer.getTokenStrings());
  return std::vector<std::string>(tokens->begin(), tokens->end());
}

}  // namespace

TEST(Tokenizer, SeparatorRunsAndTheEmptySeparatorRule) {
  using Tokens = std::vector<std::string>;
  const struct {
    const char* text;
    const char* separators;
    Tokens tokens;
  } cases[] = {
      {"  ab\t\tcd\n", " \t\n\r", {"ab", "cd"}},
      {"a,,b,", ",", {"a", "b"}},
      {",,,", ",", {}},
      {"", " ", {}},
      {"abc12de.f", "", {"abc", "de", "f"}},
      {"12 .-", "", {}},
      {"1:2\t3", ":", {"1", "2\t3"}},
      {"x\xe9y", " ", {"x\xe9y"}},  // bytes above 127 are ordinary characters
      {"x\xe9y", "\xe9", {"x", "y"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tokenStrings(c.text, c.separators), c.tokens) << '"' << c.text << '"';
    StrTokenizer tokenizer(c.text, c.separators);
    EXPECT_EQ(nextTokens(tokenizer), c.tokens) << '"' << c.text << '"';
    StrTokenizer heap(c.text, c.separators);
    std::unique_ptr<KESTO::Vector<String*>> all(heap.getAllTokens());
    std::vector<std::string> copies;
    // Each String* from getAllTokens is deleted after copying; the vector itself is freed by
    // unique_ptr.
    for (String* token : *all) {
      copies.push_back(*token);
      delete token;
    }
    EXPECT_EQ(copies, c.tokens) << '"' << c.text << '"';
  }
}

// Before any text is given, and after the last token, nextToken returns an empty C string rather
// than failing; tokenizeThis restarts from the new text.
TEST(Tokenizer, EndOfTextAndReuse) {
  StrTokenizer tokenizer(" \t");
  EXPECT_FALSE(tokenizer.hasMoreTokens());  // no text yet
  EXPECT_STREQ(tokenizer.nextToken(), "");

  String line("one two");
  tokenizer.tokenizeThis(line);
  EXPECT_STREQ(tokenizer.nextToken(), "one");
  EXPECT_STREQ(tokenizer.nextToken(), "two");
  EXPECT_STREQ(tokenizer.nextToken(), "");
  EXPECT_FALSE(tokenizer.hasMoreTokens());

  tokenizer.tokenizeThis("three");
  EXPECT_STREQ(tokenizer.nextToken(), "three");
}

// NUL is never a separator; with the empty set, digits and underscore are separators but letters
// of either case are not.
TEST(Tokenizer, SeparatorTest) {
  StrTokenizer tabs("\t");
  EXPECT_TRUE(tabs.isWhiteSpace('\t'));
  EXPECT_FALSE(tabs.isWhiteSpace(' '));
  EXPECT_FALSE(tabs.isWhiteSpace('\0'));
  StrTokenizer letters("");
  EXPECT_TRUE(letters.isWhiteSpace('7'));
  EXPECT_TRUE(letters.isWhiteSpace('_'));
  EXPECT_FALSE(letters.isWhiteSpace('q'));
  EXPECT_FALSE(letters.isWhiteSpace('Q'));
}

TEST(Tokenizer, StaticTokenize) {
  // The static form needs no instance and returns heap Strings that the caller deletes.
  std::unique_ptr<KESTO::Vector<String*>> tokens(StrTokenizer::tokenize("a:b", ":"));
  ASSERT_EQ(tokens->size(), 2u);
  EXPECT_EQ(*(*tokens)[0], "a");
  EXPECT_EQ(*(*tokens)[1], "b");
  for (String* token : *tokens) delete token;
}

// getTokensAndSeparators returns every separator run, leading and trailing ones included, beside
// the tokens; it works on its argument without touching the tokenizer's own text or cursor.
TEST(Tokenizer, TokensAndSeparatorRuns) {
  using Runs = KESTO::Vector<String>;
  using Texts = std::vector<std::string>;
  StrTokenizer tokenizer("untouched text", " ");
  const struct {
    const char* text;
    Texts tokens;
    Texts separators;
  } cases[] = {
      {" a  b", {"a", "b"}, {" ", "  "}},
      {"a, b,", {"a", "b"}, {", ", ","}},
      {"ab", {"ab"}, {}},
      {"", {}, {}},
  };
  StrTokenizer commaSpace(", ");
  for (const auto& c : cases) {
    std::unique_ptr<std::pair<Runs, Runs>> pieces(commaSpace.getTokensAndSeparators(c.text));
    EXPECT_EQ(Texts(pieces->first.begin(), pieces->first.end()), c.tokens) << c.text;
    EXPECT_EQ(Texts(pieces->second.begin(), pieces->second.end()), c.separators) << c.text;
  }
  std::unique_ptr<std::pair<Runs, Runs>> ignored(tokenizer.getTokensAndSeparators("x y"));
  EXPECT_STREQ(tokenizer.nextToken(), "untouched");  // its own text and cursor are kept
}
