#ifndef KESTO_FIELDCURSOR_H
#define KESTO_FIELDCURSOR_H

#include <cstddef>

#include "KESTO/TextSpan.h"

namespace KESTO {

/** One separator character; converts from a char, so FieldCursor(text, ',') reads plainly. */
struct CharSeparator {
  CharSeparator(char separator) : separator(separator) {}  // NOLINT: implicit by design
  bool operator()(char c) const { return c == separator; }
  char separator;
};

namespace fieldCursorDetail {
struct SeparatorTable {
  bool isSeparator[256];
  constexpr SeparatorTable() : isSeparator() {
    isSeparator[static_cast<unsigned char>(' ')] = true;
    isSeparator[static_cast<unsigned char>('\t')] = true;
    isSeparator[static_cast<unsigned char>('\n')] = true;
    isSeparator[static_cast<unsigned char>('\r')] = true;
  }
};
inline constexpr SeparatorTable LINE_FIELD_SEPARATORS{};
}  // namespace fieldCursorDetail

/** Blank, tab, newline and carriage return: what separates the fields of a line. */
struct LineFieldSeparator {
  bool operator()(char c) const {
    return fieldCursorDetail::LINE_FIELD_SEPARATORS.isSeparator[static_cast<unsigned char>(c)];
  }
};

/**
 * Walks the tokens of a piece of text, in place: a token is a run of
 * characters that are not separators, so a run of separators counts as one
 * and separators at either end give no empty token (the rule of
 * KESTO::String::getFields). Nothing is copied; tokens point into the text.
 */
template <class IsSeparator = CharSeparator>
class FieldCursor {
public:
  FieldCursor(const char* begin, const char* end, IsSeparator isSeparator = IsSeparator())
      : cursor(begin), end(end), isSeparator(isSeparator) {}
  explicit FieldCursor(TextSpan text, IsSeparator isSeparator = IsSeparator())
      : FieldCursor(text.begin, text.end, isSeparator) {}

  /** @return false when no token is left; else true with the next token in token. */
  bool next(TextSpan& token) {
    if (!hasNext()) return false;
    token.begin = cursor;
    while (cursor != end && !isSeparator(*cursor)) ++cursor;
    token.end = cursor;
    return true;
  }

  /** Reads up to capacity tokens into tokens; @return how many were read. */
  size_t next(TextSpan* tokens, size_t capacity) {
    size_t count = 0;
    while (count < capacity && next(tokens[count])) ++count;
    return count;
  }

  /** @return whether a token is left; moves past the separators ahead of it. */
  bool hasNext() {
    while (cursor != end && isSeparator(*cursor)) ++cursor;
    return cursor != end;
  }

  /** @return the text not yet walked. */
  TextSpan rest() const { return TextSpan{cursor, end}; }

  /** Goes on walking from position, which lies in the rest (after a token read in place). */
  void moveTo(const char* position) { cursor = position; }

  /** @return the number of tokens left; the cursor does not move. */
  size_t countRest() const {
    size_t count = 0;
    bool afterSeparator = true;
    // No branch per character: the counts of long lines are taken this way.
    for (const char* p = cursor; p != end; ++p) {
      const bool separator = isSeparator(*p);
      count += afterSeparator & !separator;
      afterSeparator = separator;
    }
    return count;
  }

private:
  const char* cursor;
  const char* end;
  IsSeparator isSeparator;
};

FieldCursor(const char*, const char*, char)->FieldCursor<CharSeparator>;
FieldCursor(TextSpan, char)->FieldCursor<CharSeparator>;

/** The fields of a line, at runs of blanks, tabs, newlines and carriage returns. */
typedef FieldCursor<LineFieldSeparator> LineFieldCursor;

}  // namespace KESTO

#endif
