#ifndef KINORA_HITRANKING_H
#define KINORA_HITRANKING_H

#include "KESTO/Vector.h"
#include "kinora/scoring/Hit.h"

/**
 * Sorts hits by descending score with the library's randomised quicksort,
 * comparing scores only: equal scores end up in the order that the pivot
 * draws from the shared generator give them.
 */
void sortHitsDescending(KESTO::Vector<Hit>& hits);

#endif
