/*
 * Precomputes, per genotype, the chance of an ALT read and the logs of both read outcomes, so
 * logLikelihoods only multiplies and adds, and phredScale turns its result into PLs against the
 * likeliest genotype.
 */
#include "readmodel/ReadModel.h"

#include <algorithm>
#include <cmath>

namespace {

const double PHRED_PER_LOG = -10.0 / std::log(10.0);

}  // namespace

ReadModel::ReadModel(double errorRate) {
  for (int g = 0; g < 3; ++g) {
    double trueAlt = g / 2.0;
    // Error rate 0.01 gives 0.01, 0.5 and 0.99 for g = 0, 1, 2.
    altProbability[g] = trueAlt * (1.0 - errorRate) + (1.0 - trueAlt) * errorRate;
    logAlt[g] = std::log(altProbability[g]);
    logRef[g] = std::log(1.0 - altProbability[g]);
  }
}

void ReadModel::logLikelihoods(int altReads, int refReads, double logL[3]) const {
  for (int g = 0; g < 3; ++g) {
    // Zero reads of an impossible kind contribute nothing, not 0 * -inf.
    double value = 0.0;
    if (altReads > 0) value += altReads * logAlt[g];
    if (refReads > 0) value += refReads * logRef[g];
    logL[g] = value;
  }
}

void ReadModel::phredScale(const double logL[3], int pl[3]) {
  const double best = std::max(logL[0], std::max(logL[1], logL[2]));
  for (int g = 0; g < 3; ++g) {
    double phred = PHRED_PER_LOG * (logL[g] - best);
    pl[g] = phred < MAX_PL ? static_cast<int>(std::lround(phred)) : MAX_PL;
  }
}
