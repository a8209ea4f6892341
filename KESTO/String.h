#ifndef KESTO_STRING_H
#define KESTO_STRING_H

#include <ostream>
#include <string>

#include "KESTO/Vector.h"

namespace KESTO {

/**
 * The text type of both programs: the standard string with construction from
 * numbers, concatenation with text and numbers, and field splitting, trimming
 * and substitution. Numbers become text in the default floating-point form of
 * an output stream (six significant digits).
 */
class String : public std::string {
public:
  String() {}
  String(const char* text);                   // null gives ""
  String(const char* text, unsigned length);  // NUL bytes included
  String(const std::string& other) : std::string(other) {}
  String(const String& other) = default;
  String(String&& other) = default;
  String(int count, char c);
  String(char c);  // NUL gives ""
  String(int number);
  String(long number);
  String(unsigned number);
  String(unsigned long number);
  String(float number);
  String(double number);
  virtual ~String() {}

  String& operator=(const String& other) = default;
  String& operator=(String&& other) = default;

  String operator+(const char* text) const;
  String operator+(char* text) const;
  String operator+(char c) const;
  String operator+(const String& text) const;
  String operator+(const std::string& text) const;
  String operator+(int number) const;
  String operator+(long number) const;
  String operator+(unsigned number) const;
  String operator+(unsigned long number) const;
  String operator+(float number) const;
  String operator+(double number) const;

  /** @return len characters from begin (to the end when len < 0);
   *  throws std::out_of_range for begin outside 0..length. */
  String substring(int begin, int len) const;
  /** @return new vector (caller deletes) of the tokens between runs of separators. */
  Vector<String>* getFields(const char* separators) const;
  /** @return copy with each non-overlapping occurrence of from replaced by to. */
  String substitute(const String& from, const String& to) const;
  void trimWhitespace();
  String& toupper();
  String& tolower();
  int count(char c);
  bool containsWordChar();
  bool localMatch(const char* a, const char* b, int n) const;
  bool occursAt(const String& s, int pos) const;
  bool contains(const String& s) const;
  /** @return true when the texts differ ignoring case. */
  bool stricmp(const String& other) const;
  void padOrTruncate(int n);
  void chop();
  unsigned hash() const;
  String decimalToHex(unsigned n);
  String toHex();
};

std::ostream& operator<<(std::ostream& out, const String& text);

/** The default floating-point text form of an output stream (%g, six digits). */
String formatDouble(double value);

}  // namespace KESTO

#endif
