/*
 * Fills the Mendelian table: a parent with k copies of an allele passes it with chance k/2, so
 * each product is scaled by 0.25.
 */
#include "model/TransmissionTable.h"

void TransmissionTable::init() {
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      Allele mother = static_cast<Allele>(a);
      Allele father = static_cast<Allele>(b);
      float* row = table + a * 9 + b * 3;
      row[0] = static_cast<float>(0.25 * (num0(mother) * num0(father)));
      // For two HET parents this gives 0.25, 0.5, 0.25.
      row[1] = static_cast<float>(0.25 * (num0(mother) * num1(father)) + 0.25 * (num1(mother) * num0(father)));
      row[2] = static_cast<float>(0.25 * (num1(mother) * num1(father)));
    }
  }
}
