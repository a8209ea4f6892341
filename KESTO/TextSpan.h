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
};

}  // namespace KESTO

#endif
