/*
 * Rewrites the library's pattern dialect into GNU regex syntax, compiles it with
 * re_compile_pattern and runs searches, matches, substitutions and splits over whole strings.
 * search and match fill the object's registers and remember the subject, which operator[] and
 * getMatchIndices read afterwards. substitute and split use registers of their own, so the
 * remembered match stays intact. The static match and search reuse compiled patterns from a
 * process-wide map that is emptied at exit; the static substitute and split compile a fresh Regex
 * on each call.
 */
#include "KESTO/Regex.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace KESTO {

// Holds the Regex objects created by cached; PrecompiledRelease deletes them when the process
// ends.
Map<String, Regex*> Regex::precompiled;

namespace {

// Releases the cached patterns when the process ends (destroyed before the cache itself).
struct PrecompiledRelease {
  ~PrecompiledRelease() {
    for (auto& entry : Regex::precompiledPatterns()) delete entry.second;
    Regex::precompiledPatterns().clear();
  }
} precompiledRelease;

// RE_CHAR_CLASSES | RE_NO_BK_BRACES | RE_NO_BK_PARENS | RE_NO_BK_VBAR and nothing else:
// braces are plain characters, there is no interval operator.
const reg_syntax_t SYNTAX = 0xB004;

// Maps the letter after a backslash to the bracket expression it stands for, with the capital
// letter giving the complement; \s covers the blank and space classes together. nullptr means the
// escape is not a class.
const char* classFor(char escaped) {
  switch (escaped) {
    case 'a':
      return "[[:alpha:]]";
    case 'A':
      return "[^[:alpha:]]";
    case 'c':
      return "[[:cntrl:]]";
    case 'C':
      return "[^[:cntrl:]]";
    case 'd':
      return "[[:digit:]]";
    case 'D':
      return "[^[:digit:]]";
    case 'g':
      return "[[:graph:]]";
    case 'G':
      return "[^[:graph:]]";
    case 'l':
      return "[[:lower:]]";
    case 'L':
      return "[^[:lower:]]";
    case 'p':
      return "[[:print:]]";
    case 'P':
      return "[^[:print:]]";
    case 's':
      return "[[:blank:][:space:]]";
    case 'S':
      return "[^[:blank:][:space:]]";
    case 'u':
      return "[[:upper:]]";
    case 'U':
      return "[^[:upper:]]";
    case 'w':
      return "[[:alnum:]]";
    case 'W':
      return "[^[:alnum:]]";
    case 'x':
      return "[[:xdigit:]]";
    case 'X':
      return "[^[:xdigit:]]";
    default:
      return nullptr;
  }
}

// Escaped parentheses, brackets and braces keep their backslash for the engine to read. The NUL
// test is needed because strchr would otherwise find the terminator of its own string.
bool keepsBackslash(char escaped) { return escaped != '\0' && std::strchr("()[]{}", escaped) != nullptr; }

// Frees the arrays the engine allocated with malloc and resets the struct to empty, so that a
// later search allocates them afresh.
void freeRegisters(re_registers& registers) {
  std::free(registers.start);
  std::free(registers.end);
  registers.start = nullptr;
  registers.end = nullptr;
  registers.num_regs = 0;
}

}  // namespace

// registers and buffer are zeroed before compile because compile starts by calling regfree and
// free on them. A compile error leaves the constructor as a thrown String.
Regex::Regex(const String& pattern) : numSubexpressions(0), pattern(preprocess(pattern)), subject(nullptr) {
  registers.num_regs = 0;
  registers.start = nullptr;
  registers.end = nullptr;
  std::memset(&buffer, 0, sizeof buffer);
  compile();
}

Regex::~Regex() {
  regfree(&buffer);
  freeRegisters(registers);
}

// Example: a\d+\(x\) becomes a[[:digit:]]+\(x\). A backslash at the very end has nothing to escape
// and is copied as it is.
String Regex::preprocess(const String& pattern) {
  String rewritten;
  rewritten.reserve(pattern.length());
  for (size_t i = 0; i < pattern.length(); ++i) {
    char c = pattern[i];
    if (c != '\\') {
      rewritten.push_back(c);
    } else if (i + 1 == pattern.length()) {
      rewritten.push_back(c);
    } else {
      char escaped = pattern[++i];
      if (const char* characterClass = classFor(escaped)) {
        rewritten.append(characterClass);
      } else {
        if (keepsBackslash(escaped)) rewritten.push_back('\\');
        rewritten.push_back(escaped);
      }
    }
  }
  return rewritten;
}

void Regex::compile() {
  // A second compile starts over instead of leaking the first pattern and registers.
  regfree(&buffer);
  freeRegisters(registers);
  subject = nullptr;
  std::memset(&buffer, 0, sizeof buffer);
  // re_compile_pattern takes its syntax from the global re_syntax_options, so the global is set
  // just before the call.
  re_syntax_options = SYNTAX;
  buffer.syntax = SYNTAX;
  const char* error = re_compile_pattern(pattern.data(), pattern.length(), &buffer);
  // A non-null result is the engine's error message; the partly built buffer is freed before the
  // message is thrown as a String.
  if (error != nullptr) {
    regfree(&buffer);
    throw String(error);
  }
  // re_nsub counts the parenthesised groups; getMatchIndices accepts group numbers from 0 up to
  // this count.
  numSubexpressions = static_cast<int>(buffer.re_nsub);
}

bool Regex::search(const String& subject) {
  int length = static_cast<int>(subject.length());
  // Tries every start position from 0 to the end. The subject is remembered by address, so the
  // caller's String must outlive later operator[] calls; a failed search forgets it.
  bool found = re_search(&buffer, subject.data(), length, 0, length, &registers) >= 0;
  this->subject = found ? &subject : nullptr;
  return found;
}

bool Regex::match(const String& subject) {
  int length = static_cast<int>(subject.length());
  // The match must begin at position 0 but need not reach the end; re_match gives the matched
  // length, or a negative value when nothing matches.
  bool found = re_match(&buffer, subject.data(), length, 0, &registers) >= 0;
  this->subject = found ? &subject : nullptr;
  return found;
}

String Regex::operator[](int group) {
  // Reached when there has been no match or the last one failed. This error is a C string, not the
  // out_of_range that getMatchIndices throws.
  if (subject == nullptr) throw "No substrate in KESTO::Regex::operator[]";
  int begin, end;
  getMatchIndices(group, begin, end);
  return subject->substring(begin, end - begin);
}

void Regex::getMatchIndices(int group, int& begin, int& end) {
  // The engine's arrays hold the groups of the pattern and the entire match only.
  if (registers.start == nullptr || group < 0 || group > numSubexpressions)
    throw std::out_of_range("KESTO::Regex: no group " + std::to_string(group) + " in the last match");
  begin = registers.start[group];
  end = registers.end[group];
}

// Replaces every non-overlapping match with replacement, taken literally, and copies the text
// between matches. Example: pattern a* on "bab" with X: an empty match at 0 gives X and the scan
// moves to 1; "a" at 1 adds b then X; an empty match at 2 adds X; the tail b gives "XbXXb".
String Regex::substitute(const String& subject, const String& replacement) {
  String result;
  int length = static_cast<int>(subject.length());
  re_registers found = {0, nullptr, nullptr};  // the remembered match stays intact
  int pieceStart = 0;
  int searchStart = 0;
  while (searchStart < length) {
    // The range argument is the number of start positions to try, so each search starts at
    // searchStart and may run to the end of the text.
    int at = re_search(&buffer, subject.data(), length, searchStart, length - searchStart, &found);
    if (at < 0) break;
    result.append(subject, pieceStart, at - pieceStart);
    result.append(replacement);
    pieceStart = found.end[0];
    // After an empty match the scan moves on by one character, which stays in the text.
    searchStart = found.end[0] > at ? found.end[0] : at + 1;
  }
  if (pieceStart < length) result.append(subject, pieceStart, std::string::npos);
  freeRegisters(found);
  return result;
}

// Returns the pieces between consecutive matches and drops empty ones, so separators at either end
// or side by side add nothing. Example: pattern , on ",a,,b" gives a and b.
Vector<String*>* Regex::split(const String& subject) {
  Vector<String*>* pieces = new Vector<String*>;
  int length = static_cast<int>(subject.length());
  re_registers found = {0, nullptr, nullptr};
  int pieceStart = 0;
  int searchStart = 0;
  while (searchStart < length) {
    int at = re_search(&buffer, subject.data(), length, searchStart, length - searchStart, &found);
    if (at < 0) break;
    if (at > pieceStart) pieces->push_back(new String(subject.substr(pieceStart, at - pieceStart)));
    pieceStart = found.end[0];
    searchStart = found.end[0] > at ? found.end[0] : at + 1;
  }
  if (pieceStart < length) pieces->push_back(new String(subject.substr(pieceStart)));
  freeRegisters(found);
  return pieces;
}

// The pattern is looked up as written, before preprocess, and compiled on first use. new Regex
// runs before emplace, so a compile error throws before anything is inserted.
Regex* Regex::cached(const String& pattern) {
  Map<String, Regex*>::iterator entry = precompiled.find(pattern);
  if (entry == precompiled.end()) entry = precompiled.emplace(pattern, new Regex(pattern)).first;
  return entry->second;
}

bool Regex::match(const String& pattern, const String& subject) { return cached(pattern)->match(subject); }

bool Regex::search(const String& pattern, const String& subject) { return cached(pattern)->search(subject); }

// The argument order differs from the member form: here the replacement comes before the subject.
String Regex::substitute(const String& pattern, const String& replacement, const String& subject) {
  Regex regex(pattern);
  return regex.substitute(subject, replacement);
}

Vector<String*>* Regex::split(const String& pattern, const String& subject) {
  Regex regex(pattern);
  return regex.split(subject);
}

}  // namespace KESTO
