#ifndef GENOPREP_FIELDCURSOR_H
#define GENOPREP_FIELDCURSOR_H

#include "KESTO/TextSpan.h"

namespace genoprep {

using KESTO::TextSpan;

/**
 * Walks the tokens of a piece of text separated by one separator character,
 * a run of separators counting as one, so that no token is ever empty (the
 * rule of KESTO::String::getFields), without copying anything.
 */
class FieldCursor {
public:
  FieldCursor(const char* begin, const char* end, char separator)
      : cursor(begin), end(end), separator(separator) {}
  explicit FieldCursor(TextSpan text, char separator) : FieldCursor(text.begin, text.end, separator) {}

  /** @return false when no token is left; else true with the next token in token. */
  bool next(TextSpan& token) {
    while (cursor < end && *cursor == separator) ++cursor;
    if (cursor == end) return false;
    token.begin = cursor;
    // The tokens of a VCF record are short: a plain loop beats memchr's call.
    while (cursor < end && *cursor != separator) ++cursor;
    token.end = cursor;
    return true;
  }

  /** @return the text not yet walked. */
  TextSpan rest() const { return TextSpan{cursor, end}; }

  /** @return the number of tokens left, consuming them. */
  int countRest() {
    int count = 0;
    TextSpan token;
    while (next(token)) ++count;
    return count;
  }

private:
  const char* cursor;
  const char* end;
  char separator;
};

}  // namespace genoprep

#endif
