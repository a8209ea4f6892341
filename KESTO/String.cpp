/*
 * Extends the standard string with number formatting, null-tolerant concatenation, field splitting
 * and text edits. Integers become text through integerText and floating-point values through
 * formatDouble. The C-string constructor and the + operators treat a null pointer as empty text
 * and a NUL char as nothing. Some members read through c_str() and so stop at the first embedded
 * NUL: textThenNumber, the tail of substitute, trimWhitespace, count, containsWordChar and the
 * stream output. substring, occursAt and toHex work on the full length.
 */
#include "KESTO/String.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <strings.h>

#include "KESTO/Hashpjw.h"
#include "KESTO/StrTokenizer.h"

namespace KESTO {

namespace {

template <class Integer>
String integerText(Integer number) {
  // Twenty-four bytes hold the longest decimal of a signed or unsigned 64-bit value with its sign,
  // so the conversion always fits and end.ptr marks the length.
  char digits[24];
  std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  return String(digits, static_cast<unsigned>(end.ptr - digits));
}

// Numbers are appended to the receiver's C-string view, as a text stream
// holding the receiver and then the number would give it back.
String textThenNumber(const String& text, const String& number) {
  // Starting from c_str() drops everything from an embedded NUL on, so "a\0b" + 5 gives "a5".
  String result(text.c_str());
  result.append(number);
  return result;
}

}  // namespace

String formatDouble(double value) {
  // "%g" with precision 6 is what an output stream with default settings writes.
  char text[32];
  // The returned count is taken as the length; the longest %g output, such as -1.23457e-308, fits
  // the buffer.
  int length = std::snprintf(text, sizeof text, "%g", value);
  return String(text, static_cast<unsigned>(length));
}

String::String(const char* text) {
  if (text != nullptr) assign(text);
}

String::String(const char* text, unsigned length) : std::string(text, length) {}

String::String(int count, char c) : std::string(count, c) {}

String::String(char c) {
  if (c != '\0') push_back(c);
}

String::String(int number) : String(integerText(number)) {}
String::String(long number) : String(integerText(number)) {}
String::String(unsigned number) : String(integerText(static_cast<unsigned long>(number))) {}
String::String(unsigned long number) : String(integerText(number)) {}
// A float is widened to double and rounded to six significant digits, so String(0.1f) gives "0.1".
String::String(float number) : String(formatDouble(number)) {}
String::String(double number) : String(formatDouble(number)) {}

String String::operator+(const char* text) const {
  String result(*this);
  if (text != nullptr) result.append(text);
  return result;
}

String String::operator+(char* text) const { return *this + static_cast<const char*>(text); }

String String::operator+(char c) const {
  String result(*this);
  if (c != '\0') result.push_back(c);
  return result;
}

String String::operator+(const String& text) const { return *this + text.c_str(); }
String String::operator+(const std::string& text) const { return *this + text.c_str(); }
String String::operator+(int number) const { return textThenNumber(*this, integerText(number)); }
String String::operator+(long number) const { return textThenNumber(*this, integerText(number)); }

String String::operator+(unsigned number) const {
  return textThenNumber(*this, integerText(static_cast<unsigned long>(number)));
}

String String::operator+(unsigned long number) const { return textThenNumber(*this, integerText(number)); }

String String::operator+(float number) const { return textThenNumber(*this, formatDouble(number)); }
String String::operator+(double number) const { return textThenNumber(*this, formatDouble(number)); }

// begin equal to length() is allowed and yields ""; for example "hello".substring(1, -1) gives
// "ello".
String String::substring(int begin, int len) const {
  if (begin < 0 || static_cast<size_type>(begin) > length()) throw std::out_of_range("basic_string::substr");
  return String(substr(begin, len < 0 ? npos : static_cast<size_type>(len)));
}

Vector<String>* String::getFields(const char* separators) const {
  StrTokenizer tokenizer(*this, separators);
  return tokenizer.getTokenStrings();
}

// An empty from returns the text up to its first NUL. Each match is skipped whole, so replacing
// "aa" with "b" in "aaa" gives "ba".
String String::substitute(const String& from, const String& to) const {
  if (from.empty()) return String(c_str());
  String result;
  size_type position = 0;
  for (size_type found = find(from, position); found != npos; found = find(from, position)) {
    result.append(*this, position, found - position);
    result.append(to);
    position = found + from.length();
  }
  // Every byte that could still start an occurrence is copied as it is, NULs
  // included; only the shorter tail after them ends at its first NUL.
  size_type tail = length() >= from.length() ? length() - from.length() + 1 : 0;
  // A last match can end past the start of the tail. For "abab" with "ab", position is 4 and tail
  // is 3, so tail moves to 4 and nothing is copied twice.
  if (tail < position) tail = position;
  result.append(*this, position, tail - position);
  result.append(c_str() + tail);
  return result;
}

void String::trimWhitespace() {
  const char* first = c_str();
  while (*first != '\0' && std::isspace(static_cast<unsigned char>(*first))) ++first;
  const char* end = first + std::strlen(first);
  while (end > first && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  // The trimmed bytes lie in the receiver's own buffer, so they are copied into a temporary String
  // before assigning.
  assign(String(first, static_cast<unsigned>(end - first)));
}

String& String::toupper() {
  for (char& c : *this) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return *this;
}

String& String::tolower() {
  for (char& c : *this) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return *this;
}

int String::count(char c) {
  int n = 0;
  for (const char* p = c_str(); *p != '\0'; ++p)
    if (*p == c) ++n;
  return n;
}

// Only ASCII letters count, whatever the locale; digits and underscores do not.
bool String::containsWordChar() {
  for (const char* p = c_str(); *p != '\0'; ++p)
    if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) return true;
  return false;
}

bool String::localMatch(const char* a, const char* b, int n) const {
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool String::occursAt(const String& s, int pos) const {
  if (pos < 0 || static_cast<size_type>(pos) > length()) return false;
  // At pos == length() only an empty s matches. An s running past the end compares against a
  // shorter piece and fails: "abc".occursAt("c", 2) is true, occursAt("cd", 2) is false.
  return compare(pos, s.length(), s) == 0;
}

bool String::contains(const String& s) const { return find(s.c_str()) != npos; }

bool String::stricmp(const String& other) const { return strcasecmp(c_str(), other.c_str()) != 0; }

void String::padOrTruncate(int n) { resize(n, ' '); }

void String::chop() {
  if (empty()) throw std::length_error("KESTO::String::chop on an empty text");
  pop_back();
}

unsigned String::hash() const { return Hashpjw2(*this, 4294967295u); }

// Uppercase digits without leading zeros: 255 gives "FF" and 0 gives "0". Eight places hold every
// 32-bit unsigned value.
String String::decimalToHex(unsigned n) {
  static const char digits[] = "0123456789ABCDEF";
  char text[8];
  char* start = text + sizeof text;
  do {
    *--start = digits[n % 16];
    n /= 16;
  } while (n != 0);
  return String(start, static_cast<unsigned>(text + sizeof text - start));
}

String String::toHex() {
  String result;
  // Each byte gets one or two digits without padding, so the bytes 0x0A and 0xFF give "\xA\xFF".
  for (char c : *this) result += "\\x" + decimalToHex(static_cast<unsigned char>(c));
  return result;
}

std::ostream& operator<<(std::ostream& out, const String& text) { return out << text.c_str(); }

}  // namespace KESTO
