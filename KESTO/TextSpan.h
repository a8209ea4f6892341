#ifndef KESTO_TEXTSPAN_H
#define KESTO_TEXTSPAN_H

#include <cstddef>
#include <cstring>
#include <string>

namespace KESTO {

/** A piece [begin, end) of a line being parsed in place; never owns the bytes. */
struct TextSpan {
  const char* begin;
  const char* end;

  size_t length() const { return static_cast<size_t>(end - begin); }
  bool equals(const char* text) const {
    size_t n = std::strlen(text);
    return length() == n && std::memcmp(begin, text, n) == 0;
  }
  std::string text() const { return std::string(begin, end); }
  /** @return the span up to its first NUL: the text a C-string tokenizer sees. */
  TextSpan untilNul() const {
    const void* nul = std::memchr(begin, '\0', length());
    return TextSpan{begin, nul != nullptr ? static_cast<const char*>(nul) : end};
  }
};

}  // namespace KESTO

#endif
