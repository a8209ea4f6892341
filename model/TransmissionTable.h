#ifndef MODEL_TRANSMISSIONTABLE_H
#define MODEL_TRANSMISSIONTABLE_H

#include "model/Allele.h"

/** Mendelian probability T[a][b][c] of child genotype c given parents a, b. */
class TransmissionTable {
public:
  TransmissionTable() { init(); }

  void init();
  float lookup(Allele a, Allele b, Allele c) const { return table[a * 9 + b * 3 + c]; }
  float lookup(int a, int b, int c) const { return table[a * 9 + b * 3 + c]; }

private:
  float table[27];
};

#endif
