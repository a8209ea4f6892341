/*
 * Writes the full similarity matrix from a packed upper triangle, computing, formatting and
 * printing rows block by block; computeSScore scores one pair without building the matrix.
 */
#include "kinora/similarity/SimilarityMode.h"

#include <sstream>
#include <string>
#include <vector>

#include "KESTO/InternalError.h"
#include "kinora/similarity/SimilarityScorer.h"

void SimilarityMode::run(std::ostream& out) {
  int n = population.size();
  // The packed triangle holds n(n+1)/2 floats, so the size is checked before any allocation.
  if (n > MAX_INDIVIDUALS)
    throw KESTO::String("Population file ") + populationFile + " holds " + n +
        " individuals, but the similarity matrix (-s) is computed for at most " + MAX_INDIVIDUALS;
  SimilarityScorer similarity(population, &pool);
  // Row a needs (a, b) for b < a, which earlier rows computed as (b, a):
  // keep each row from its diagonal on.
  std::vector<size_t> rowStart(n);
  size_t cells = 0;
  // Row a keeps columns a..n-1: for n = 3 rows start at 0, 3, 5 and 6 cells are kept.
  for (int a = 0; a < n; ++a) {
    rowStart[a] = cells;
    cells += static_cast<size_t>(n - a);
  }
  std::vector<float> upper(cells);
  // Rows are computed, then formatted, a block at a time over the threads,
  // and written in order.
  const int rowsPerBlock = 8 * pool.size();
  std::vector<std::string> text(rowsPerBlock);
  for (int blockStart = 0; blockStart < n; blockStart += rowsPerBlock) {
    int rows = n - blockStart < rowsPerBlock ? n - blockStart : rowsPerBlock;
    pool.forEach(rows, [&](int r) {
      int a = blockStart + r;
      // Each row starts at its diagonal, so scoreRow fills exactly the n - a cells of that row.
      similarity.scoreRow(a, a, &upper[rowStart[a]]);
    });
    // A row also reads earlier rows of the same block, so formatting must follow the whole block's
    // computation.
    pool.forEach(rows, [&](int r) {
      int a = blockStart + r;
      std::ostringstream row;
      for (int b = 0; b < n; ++b) {
        // Cell (a, b) with b < a comes from row b: for n = 3, (2, 0) is upper[0 + 2].
        float score = b < a ? upper[rowStart[b] + (a - b)] : upper[rowStart[a] + (b - a)];
        row << static_cast<double>(score) << '\t';
      }
      row << '\n';
      text[r] = row.str();
    });
    for (int r = 0; r < rows; ++r) out << text[r] << std::flush;
  }
}

float SimilarityMode::computeSScore(const Individual& a, const Individual& b) {
  int numLoci = a.getGenotype().getNumLoci();
  if (b.getGenotype().getNumLoci() < numLoci) INTERNAL_ERROR("kinora");
  std::vector<float> linearA(3 * static_cast<size_t>(numLoci));
  std::vector<float> linearB(3 * static_cast<size_t>(numLoci));
  SimilarityScorer::toLinear(a.getGenotype().data(), numLoci, linearA.data());
  SimilarityScorer::toLinear(b.getGenotype().data(), numLoci, linearB.data());
  return SimilarityScorer::similarity(linearA.data(), linearB.data(), numLoci);
}
