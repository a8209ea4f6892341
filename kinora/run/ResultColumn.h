#ifndef KINORA_RESULTCOLUMN_H
#define KINORA_RESULTCOLUMN_H

#include <cmath>
#include <limits>
#include <ostream>

/** What a result column holds where its value does not exist. */
const char* const NOT_AVAILABLE = "NA";

/** A value that does not exist (no runner-up, no significance), printed as NOT_AVAILABLE. */
const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

/** A number column of a result line: "NA" for a value that does not exist (not a number). */
struct NumberOrNA {
  double value;
};

/** Writes the number in the stream's default format, or "NA". */
inline std::ostream& operator<<(std::ostream& out, NumberOrNA column) {
  if (std::isnan(column.value)) return out << NOT_AVAILABLE;
  return out << column.value;
}

#endif
