#ifndef KESTO_STRTOKENIZER_H
#define KESTO_STRTOKENIZER_H

#include <cstdint>
#include <utility>

#include "KESTO/String.h"
#include "KESTO/Vector.h"

namespace KESTO {

/**
 * Cuts a text into tokens at runs of separator characters, so no token is
 * empty. An empty separator set makes every non-letter a separator. The text
 * is not copied: it must outlive the tokenizer's use of it.
 */
class StrTokenizer {
public:
  StrTokenizer(const String& text, const char* separators);
  StrTokenizer(const char* text, const char* separators);
  explicit StrTokenizer(const char* separators);

  void tokenizeThis(const String& text);
  void tokenizeThis(const char* text);
  bool isWhiteSpace(char c) const;
  void skipWhiteSpace();
  bool hasMoreTokens();
  /** @return the next token ("" at the end), valid until the next call. */
  const char* nextToken();
  /** @return new vector of new Strings; the caller deletes all. */
  Vector<String*>* getAllTokens();
  /** @return new vector; the caller deletes it. */
  Vector<String>* getTokenStrings();
  static Vector<String*>* tokenize(const char* text, const char* separators);
  /** @return new pair (tokens, separator runs) of the given text. */
  std::pair<Vector<String>, Vector<String>>* getTokensAndSeparators(const String& text);

private:
  void buildSeparatorSet();
  /** Separator test for the scan: the end of the text (NUL) counts as one. */
  bool endsToken(char c) const {
    unsigned char byte = static_cast<unsigned char>(c);
    return (separatorBits[byte >> 6] >> (byte & 63)) & 1u;
  }

  const char* cursor;
  const char* start;
  const char* separators;
  String token;
  std::uint64_t separatorBits[4];
};

}  // namespace KESTO

#endif
