#ifndef KESTO_REGEX_H
#define KESTO_REGEX_H

#include <regex.h>

#include "KESTO/Map.h"
#include "KESTO/String.h"
#include "KESTO/Vector.h"

namespace KESTO {

/**
 * A pattern in the library's dialect (\d, \s, \w ... classes; "\." an
 * escaped character; braces literal) rewritten for glibc's GNU regex engine
 * with syntax bits 0xB004, compiled once. Group texts are cut from the
 * subject of the last successful match or search, which the caller keeps
 * alive while reading them.
 */
class Regex {
public:
  explicit Regex(const String& pattern);
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;
  ~Regex();

  bool search(const String& subject);
  bool match(const String& subject);
  /** @return text of group i (0 = entire match) of the remembered subject. */
  String operator[](int group);
  String getEntireMatch() { return (*this)[0]; }
  void getMatchIndices(int group, int& begin, int& end);
  int getNumSubexpressions() const { return numSubexpressions; }
  String substitute(const String& subject, const String& replacement);
  /** @return new vector of the non-empty pieces between matches; caller deletes all. */
  Vector<String*>* split(const String& subject);

  static bool match(const String& pattern, const String& subject);
  static bool search(const String& pattern, const String& subject);
  static String substitute(const String& pattern, const String& replacement, const String& subject);
  static Vector<String*>* split(const String& pattern, const String& subject);

  static String preprocess(const String& pattern);
  void compile();
  /** The cache of the static match and search, keyed by the pattern as written. */
  static Map<String, Regex*>& precompiledPatterns() { return precompiled; }

private:
  static Regex* cached(const String& pattern);

  struct re_registers registers;
  struct re_pattern_buffer buffer;
  int numSubexpressions;
  String pattern;
  const String* subject;

  static Map<String, Regex*> precompiled;
};

}  // namespace KESTO

#endif
