#ifndef TESTS_SUPPORT_GENOTYPELOCI_H
#define TESTS_SUPPORT_GENOTYPELOCI_H

#include <vector>

#include "ReferenceEvaluation.h"
#include "model/Genotype.h"

namespace testsupport {

/** @return the loci of a genotype the program holds, in the reference evaluation's form. */
std::vector<LogLocus> logLociOf(const Genotype& genotype);

}  // namespace testsupport

#endif
