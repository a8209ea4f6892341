#ifndef POPFILE_INDIVIDUALLINE_H
#define POPFILE_INDIVIDUALLINE_H

#include "model/Individual.h"

/**
 * One individual line of the population file, [begin, end) without its
 * newline. Both functions keep no state, so threads may call them at once.
 */
namespace IndividualLine {

/** @return whether the line begins with "individual" (also "individuals..."). */
bool matches(const char* begin, const char* end);

/**
 * @return a new Individual (caller owns): the second field is its ID, every
 * later field one locus and depth. Throws "syntax error in .kin file: " and
 * the line (fewer than three fields) or the faulty locus field.
 */
Individual* parse(const char* begin, const char* end);

}  // namespace IndividualLine

#endif
