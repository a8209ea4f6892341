#include "kinora/run/SampleSizeTally.h"

// Out of line, so the division of an empty tally happens at run time and
// gives the same not-a-number (printed "-nan") as the division of any
// other empty mean.
double SampleSizeTally::mean() const { return static_cast<double>(sum) / static_cast<double>(count); }
