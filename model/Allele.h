#ifndef MODEL_ALLELE_H
#define MODEL_ALLELE_H

#include <ostream>

/** Genotype at a biallelic site; also the index of its entry in a Locus. */
enum Allele { HOM_REF = 0, HET = 1, HOM_ALT = 2, MISSING = 3 };

/** Copies of allele 0; MISSING is an internal error. */
int num0(Allele a);
/** Copies of allele 1; MISSING is an internal error. */
int num1(Allele a);
/** Hardy-Weinberg frequency at allele frequency 0.5; MISSING throws "missing allele". */
float uniform(Allele a);
/** Writes "0/0", "0/1", "1/1" or "missing". */
std::ostream& operator<<(std::ostream& out, Allele a);

#endif
