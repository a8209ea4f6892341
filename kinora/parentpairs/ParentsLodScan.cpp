/*
 * Computes LOD_parents for every candidate pair of one child, plus each individual's single-parent
 * LOD, over blocks of informative sites. For each block, fillTables evaluates the ratio of every
 * pair of value codes at each site, and the single-parent ratio of each code. Worker shares of
 * pair rows then multiply their entries into ScaledProducts. Sites with no codes or too many codes
 * are evaluated directly per pair. Normalisation falls at multiples of the scorer's batch in the
 * global informative-site index, and blocks hold whole batches. The final log of each product
 * gives the results.
 */
#include "kinora/parentpairs/ParentsLodScan.h"

#include <algorithm>

#include "KESTO/InternalError.h"

namespace {

// Informative sites whose tables are filled before the pairs pass them: a
// whole number of batches, so that the products are brought back to range
// where the scorer does it.
const int SITES_PER_BLOCK = 128;

}  // namespace

ParentsLodScan::ParentsLodScan(const SiteValueCodes& codes, const std::vector<LinearGenotype>& individuals,
                               const CandidatePairs& pairs)
    : codes(codes), individuals(individuals), pairs(pairs) {
  // The codes, the individuals and the pair rows must all index the same individuals.
  if (codes.getNumIndividuals() != static_cast<int>(individuals.size()) ||
      pairs.numIndividuals() != static_cast<int>(individuals.size()))
    INTERNAL_ERROR("ParentsLodScan");
}

// Splits the rows into at most numShares contiguous shares with about equal pair counts. A
// boundary follows row i once the pairs through i reach perShare times the boundaries placed so
// far. For example, 100 pairs and 4 shares give boundaries near 25, 50 and 75. Rows with many
// pairs can leave fewer shares.
void ParentsLodScan::shareRows(int numShares) {
  rowShares.assign(1, 0);
  const int numRows = pairs.numIndividuals();
  const double perShare = static_cast<double>(pairs.size()) / numShares;
  for (int i = 0; i < numRows; ++i)
    if (static_cast<double>(pairs.rowBegin(i + 1)) >= perShare * static_cast<double>(rowShares.size()) &&
        static_cast<int>(rowShares.size()) < numShares)
      rowShares.push_back(i + 1);
  // Adds the end unless the last boundary already reached it.
  if (rowShares.back() != numRows) rowShares.push_back(numRows);
}

void ParentsLodScan::scan(const PairHypothesisScorer& scorer, double* lodParents, int* sites, double* singles,
                          KESTO::WorkerPool& pool) {
  if (scorer.getNumSites() != codes.getNumSites()) INTERNAL_ERROR("ParentsLodScan");
  // The products and site counts are reset on every call, so one scan serves a single child.
  products.assign(pairs.size(), ScaledProduct());
  singleProducts.assign(individuals.size(), ScaledProduct());
  std::fill(sites, sites + pairs.size(), 0);
  shareRows(pool.size());
  const int numShares = static_cast<int>(rowShares.size()) - 1;
  const int batch = scorer.getBatch();
  // Rounds 128 down to a whole number of batches, at least one. A batch of 48 gives 96, and a
  // batch of 200 gives 200.
  const int perBlock = std::max(1, SITES_PER_BLOCK / batch) * batch;
  const int numInformative = static_cast<int>(scorer.informativeSites().size());
  for (int first = 0; first < numInformative; first += perBlock) {
    const int end = std::min(numInformative, first + perBlock);
    fillTables(scorer, first, end);
    // Each share touches only the products and site counts of its own rows, while the tables are
    // only read, so shares run without conflicts.
    pool.forEach(numShares,
                 [&](int share) { multiplyRows(scorer, rowShares[share], rowShares[share + 1], first, end, sites); });
    // Singles run in the calling thread after the rows, over the same block tables, before the
    // next block replaces them.
    multiplySingles(scorer, first, end);
  }
  for (long p = 0; p < pairs.size(); ++p) lodParents[p] = products[p].log();
  for (size_t i = 0; i < individuals.size(); ++i) singles[i] = singleProducts[i].log();
}

void ParentsLodScan::fillTables(const PairHypothesisScorer& scorer, int first, int end) {
  // Tables lie back to back with numValues squared entries each. Codes of 3 and 5 give starts 0
  // and 9. Sites with 0 or more than MAX_TABLE_VALUES codes keep -1 and use the direct path.
  tableStart.assign(end - first, -1);
  long size = 0;
  for (int k = first; k < end; ++k) {
    const int j = scorer.informativeSites()[k];
    const int numValues = codes.getNumValues(j);
    if (numValues == 0 || numValues > MAX_TABLE_VALUES) continue;
    tableStart[k - first] = size;
    size += static_cast<long>(numValues) * numValues;
  }
  tables.resize(size);
  // Each site uses a fixed stride of MAX_TABLE_VALUES, so a site's single ratios are found without
  // tableStart.
  singleTables.resize(static_cast<size_t>(end - first) * MAX_TABLE_VALUES);
  // A missing value is given likelihood 1 for all three genotypes.
  const float ones[3] = {1.0f, 1.0f, 1.0f};
  for (int k = first; k < end; ++k) {
    if (tableStart[k - first] < 0) continue;
    const int j = scorer.informativeSites()[k];
    const int numValues = codes.getNumValues(j);
    double* table = &tables[tableStart[k - first]];
    const double* m = scorer.matrices(k);
    double* single = &singleTables[static_cast<size_t>(k - first) * MAX_TABLE_VALUES];
    for (int a = 0; a < numValues; ++a) {
      const float* firstValue =
          a == SiteValueCodes::MISSING ? ones : codes.getValue(j, static_cast<SiteValueCodes::Code>(a));
      // A missing candidate contributes the factor 1 as a single parent.
      single[a] = a == SiteValueCodes::MISSING ? 1.0 : PairHypothesisScorer::singleParentRatio(m, firstValue);
      for (int b = 0; b < numValues; ++b) {
        const float* secondValue =
            b == SiteValueCodes::MISSING ? ones : codes.getValue(j, static_cast<SiteValueCodes::Code>(b));
        // Both missing: the site is not used (x * 1 is x).
        table[a * numValues + b] = a == SiteValueCodes::MISSING && b == SiteValueCodes::MISSING
                                       ? 1.0
                                       : PairHypothesisScorer::parentsRatio(m, firstValue, secondValue);
      }
    }
  }
}

void ParentsLodScan::multiplyRows(const PairHypothesisScorer& scorer, int firstRow, int endRow, int first, int end,
                                  int* sites) {
  const int batch = scorer.getBatch();
  for (int row = firstRow; row < endRow; ++row) {
    const long rowEnd = pairs.rowBegin(row + 1);
    for (int k = first; k < end; ++k) {
      // Each row's products are normalised before every site whose global index is a multiple of
      // the batch. These are the scorer's own points, which keeps the results bit for bit equal to
      // it.
      if (k > 0 && k % batch == 0)
        for (long p = pairs.rowBegin(row); p < rowEnd; ++p) products[p].normalise();
      const int j = scorer.informativeSites()[k];
      const long start = tableStart[k - first];
      if (start >= 0)
        multiplyTableSite(j, &tables[start], codes.getNumValues(j), row, sites);
      else
        multiplyDirectSite(scorer, k, row, sites);
    }
  }
}

void ParentsLodScan::multiplyTableSite(int site, const double* table, int numValues, int row, int* sites) {
  const SiteValueCodes::Code* siteCodes = codes.getSiteCodes(site);
  const SiteValueCodes::Code firstCode = siteCodes[row];
  // The first member's code picks the table row, and each pair's second code picks the entry.
  const double* rowTable = table + static_cast<long>(firstCode) * numValues;
  const int* seconds = pairs.secondMemberData();
  const long rowEnd = pairs.rowBegin(row + 1);
  for (long p = pairs.rowBegin(row); p < rowEnd; ++p) {
    const SiteValueCodes::Code secondCode = siteCodes[seconds[p]];
    products[p].mantissa *= rowTable[secondCode];
    sites[p] += (firstCode | secondCode) != SiteValueCodes::MISSING;
  }
}

void ParentsLodScan::multiplyDirectSite(const PairHypothesisScorer& scorer, int k, int row, int* sites) {
  const int j = scorer.informativeSites()[k];
  const double* m = scorer.matrices(k);
  const LinearGenotype& first = individuals[row];
  const int* seconds = pairs.secondMemberData();
  const long rowEnd = pairs.rowBegin(row + 1);
  for (long p = pairs.rowBegin(row); p < rowEnd; ++p) {
    const LinearGenotype& second = individuals[seconds[p]];
    // A pair with both values missing here is neither multiplied nor counted. One missing value
    // goes in as ones.
    if (first.isMissing(j) && second.isMissing(j)) continue;
    products[p].mantissa *= PairHypothesisScorer::parentsRatio(m, PairHypothesisScorer::locusOrOnes(first, j),
                                                               PairHypothesisScorer::locusOrOnes(second, j));
    ++sites[p];
  }
}

void ParentsLodScan::multiplySingles(const PairHypothesisScorer& scorer, int first, int end) {
  const int batch = scorer.getBatch();
  for (int k = first; k < end; ++k) {
    // Singles are normalised at the same batch points as the pairs.
    if (k > 0 && k % batch == 0)
      for (ScaledProduct& product : singleProducts) product.normalise();
    const int j = scorer.informativeSites()[k];
    const SiteValueCodes::Code* siteCodes = codes.getSiteCodes(j);
    const double* single = &singleTables[static_cast<size_t>(k - first) * MAX_TABLE_VALUES];
    const bool table = tableStart[k - first] >= 0;
    for (size_t i = 0; i < individuals.size(); ++i) {
      // At table sites, a missing code reads the 1.0 entry. At direct sites, missing individuals
      // are skipped, which also leaves the factor 1.
      if (table) {
        singleProducts[i].mantissa *= single[siteCodes[i]];
      } else if (!individuals[i].isMissing(j)) {
        singleProducts[i].mantissa *=
            PairHypothesisScorer::singleParentRatio(scorer.matrices(k), individuals[i].site(j));
      }
    }
  }
}
