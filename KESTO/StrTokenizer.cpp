/*
 * Splits C text into tokens at separator characters by walking a cursor through a buffer the
 * caller owns, which must outlive the reading. The separator set is built once into a 256-bit
 * table. An empty separator string makes every non-letter a separator. hasMoreTokens skips
 * separators before each token, and nextToken, getAllTokens and getTokenStrings all advance the
 * same cursor, so each token comes out once.
 */
#include "KESTO/StrTokenizer.h"

#include <cctype>
#include <cstring>

namespace KESTO {

// Keeps a pointer into text's buffer, so text must stay alive and unchanged while tokens are read.
StrTokenizer::StrTokenizer(const String& text, const char* separators) : StrTokenizer(text.c_str(), separators) {}

StrTokenizer::StrTokenizer(const char* text, const char* separators)
    : cursor(text), start(text), separators(separators) {
  buildSeparatorSet();
}

// With no text, cursor is null, so hasMoreTokens stays false until tokenizeThis supplies a text.
StrTokenizer::StrTokenizer(const char* separators) : cursor(nullptr), start(nullptr), separators(separators) {
  buildSeparatorSet();
}

// One bit per byte value, so the scan tests a character with a shift and a mask.
void StrTokenizer::buildSeparatorSet() {
  std::memset(separatorBits, 0, sizeof separatorBits);
  // isWhiteSpace is asked about every byte value; with the separators "," only bit 44 is set,
  // besides NUL.
  for (int c = 1; c < 256; ++c)
    if (isWhiteSpace(static_cast<char>(c))) separatorBits[c >> 6] |= std::uint64_t(1) << (c & 63);
  // Marking NUL as a separator is what stops the token loops, which do not test for the terminator
  // themselves.
  separatorBits[0] |= 1u;
}

void StrTokenizer::tokenizeThis(const String& text) { tokenizeThis(text.c_str()); }

void StrTokenizer::tokenizeThis(const char* text) {
  cursor = text;
  start = text;
}

bool StrTokenizer::isWhiteSpace(char c) const {
  // An empty separator string makes every non-letter a separator: "it's 2 cats" gives it, s and
  // cats.
  if (*separators == '\0') return !std::isalpha(static_cast<unsigned char>(c));
  // c != '\0' is needed because strchr finds the terminator of separators itself.
  return c != '\0' && std::strchr(separators, c) != nullptr;
}

void StrTokenizer::skipWhiteSpace() {
  if (cursor == nullptr) return;
  while (*cursor != '\0' && endsToken(*cursor)) ++cursor;
}

bool StrTokenizer::hasMoreTokens() {
  skipWhiteSpace();
  return cursor != nullptr && *cursor != '\0';
}

// The returned pointer points into the member token, so the next call overwrites it; when no
// tokens are left it points to an empty string.
const char* StrTokenizer::nextToken() {
  token.clear();
  if (hasMoreTokens()) {
    const char* tokenStart = cursor;
    while (!endsToken(*cursor)) ++cursor;
    token.assign(tokenStart, cursor - tokenStart);
  }
  return token.c_str();
}

// Reads the tokens from the current cursor onward; the caller owns the vector and every String in
// it.
Vector<String*>* StrTokenizer::getAllTokens() {
  Vector<String*>* tokens = new Vector<String*>;
  while (hasMoreTokens()) tokens->push_back(new String(nextToken()));
  return tokens;
}

// Gives the same tokens as getAllTokens, but held by value and cut straight from the text without
// passing through the member token.
Vector<String>* StrTokenizer::getTokenStrings() {
  Vector<String>* tokens = new Vector<String>;
  while (hasMoreTokens()) {
    const char* tokenStart = cursor;
    while (!endsToken(*cursor)) ++cursor;
    tokens->emplace_back(tokenStart, static_cast<unsigned>(cursor - tokenStart));
  }
  return tokens;
}

Vector<String*>* StrTokenizer::tokenize(const char* text, const char* separators) {
  StrTokenizer tokenizer(text, separators);
  return tokenizer.getAllTokens();
}

// Leaves the cursor alone and walks the text separately, collecting runs of separator characters
// alongside the tokens. Example with separators " ": "a  b " gives the tokens a and b and the
// separator runs "  " and " ".
std::pair<Vector<String>, Vector<String>>* StrTokenizer::getTokensAndSeparators(const String& text) {
  auto* pieces = new std::pair<Vector<String>, Vector<String>>;
  Vector<String>& tokens = pieces->first;
  Vector<String>& separatorRuns = pieces->second;
  String tokenRun, separatorRun;
  for (const char* p = text.c_str(); *p != '\0'; ++p) {
    if (endsToken(*p)) {
      if (!tokenRun.empty()) tokens.push_back(tokenRun);
      tokenRun.clear();
      separatorRun.push_back(*p);
    } else {
      if (!separatorRun.empty()) separatorRuns.push_back(separatorRun);
      separatorRun.clear();
      tokenRun.push_back(*p);
    }
  }
  if (!tokenRun.empty()) tokens.push_back(tokenRun);
  if (!separatorRun.empty()) separatorRuns.push_back(separatorRun);
  return pieces;
}

}  // namespace KESTO
