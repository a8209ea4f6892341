/*
 * Checks each of the 27 probabilities of a child's genotype given both parents' genotypes. For
 * example, two HET parents give 0.25, 0.5, 0.25.
 */
#include <gtest/gtest.h>

#include "model/TransmissionTable.h"

TEST(TransmissionTable, AllTwentySevenEntries) {
  // Rows: parent genotypes (a, b); columns: child genotype 0, 1, 2.
  const float expected[9][3] = {
      {1, 0, 0},     {0.5, 0.5, 0},     {0, 1, 0},      // a = 0
      {0.5, 0.5, 0}, {0.25, 0.5, 0.25}, {0, 0.5, 0.5},  // a = 1
      {0, 1, 0},     {0, 0.5, 0.5},     {0, 0, 1},      // a = 2
  };
  TransmissionTable table;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(table.lookup(static_cast<Allele>(a), static_cast<Allele>(b), static_cast<Allele>(c)),
                  expected[a * 3 + b][c])
            << "parents " << a << "," << b << " child " << c;
}
