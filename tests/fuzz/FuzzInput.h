#ifndef TESTS_FUZZ_FUZZINPUT_H
#define TESTS_FUZZ_FUZZINPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

// What the fuzz targets share: a scratch directory for the files the
// programs read, the small fixed population they run against, and the rule
// that tells a user error (thrown, expected for malformed input) from a fault.

namespace fuzzsupport {

/** Writes text to name in this process's scratch directory. @return the file's path. */
std::string writeScratchFile(const std::string& name, const std::string& text);

/** @return the fuzz input as a string. */
inline std::string inputText(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

/** A population file of a mother M, her child C and four candidates F1..F4 over five sites. */
const std::string& fixedPopulationPath();
/** A pairs file with the one pair M, C of the fixed population. */
const std::string& fixedPairsPath();
/** An eligibility list letting M mate with F1, F2 and F3. */
const std::string& fixedEligibilityListPath();

/**
 * Runs body. A thrown message (a C string, a string) is a user error and
 * ends the run quietly. An internal error ("exiting") or a standard library
 * exception is a fault: it aborts, so that the fuzzer keeps the input.
 */
template <class Body>
void runAllowingUserErrors(Body body);

[[noreturn]] void reportFault(const char* kind, const char* what);

template <class Body>
void runAllowingUserErrors(Body body) {
  try {
    body();
  } catch (const char* message) {
    if (std::string(message) == "exiting") reportFault("internal error", message);
  } catch (const std::string&) {
  } catch (const std::exception& error) {
    reportFault("standard library exception", error.what());
  }
}

}  // namespace fuzzsupport

#endif
