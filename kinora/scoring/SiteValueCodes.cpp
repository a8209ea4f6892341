/*
 * Gives each (site, individual) locus a code by exact bit equality, on either scale through a Loci
 * adapter. build splits the sites into blocks of 256 run in parallel. codeBlock writes each
 * block's rows of the shared code array directly, and writes its value entries into a private
 * SiteBlock. build then joins the blocks in site order into the offsets valueStart and the flat
 * values array. One SiteValueMap per block, cleared per site, finds codes.
 */
#include "kinora/scoring/SiteValueCodes.h"

#include <cstring>
#include <limits>

#include "KESTO/InternalError.h"

namespace {

const int SITES_PER_TASK = 256;

const float UNSET[3] = {0.0f, 0.0f, 0.0f};

/** The bits of a locus's three entries. */
struct ValueKey {
  uint32_t bits[3];

  // Comparing raw bits keeps +0 and -0 apart and lets a NaN entry match an identical NaN.
  explicit ValueKey(const float entries[3]) { std::memcpy(bits, entries, sizeof bits); }
  bool operator==(const ValueKey& other) const {
    return bits[0] == other.bits[0] && bits[1] == other.bits[1] && bits[2] == other.bits[2];
  }
  // Mixes all three words into the returned top 32 bits; the map keeps only its low bits.
  uint32_t hash() const {
    uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull;
    h ^= bits[1] + (h >> 29);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= bits[2] + (h >> 31);
    h *= 0x94D049BB133111EBull;
    return static_cast<uint32_t>(h >> 32);
  }
};

/**
 * Open-addressing map from value keys to codes for one site at a time;
 * clear() is one increment, slots of earlier sites are recognised as stale.
 */
class SiteValueMap {
public:
  // The table is the smallest power of two at least twice maxEntries: 5 entries give mask 15, 16
  // slots, so it is at most half full.
  explicit SiteValueMap(int maxEntries) : mask(1), generation(1) {
    while (mask + 1 < 2u * static_cast<unsigned>(maxEntries)) mask = 2 * mask + 1;
    slots.resize(mask + 1);
  }
  // Slots of earlier sites keep an older generation and read as empty; never-used slots hold 0,
  // below the starting 1.
  void clear() { ++generation; }
  /** @return the slot's code, or -1 with the slot reserved for key when absent. */
  int find(const ValueKey& key, uint32_t& slot) {
    slot = key.hash() & mask;
    // Linear probing; it ends because at most half the slots carry the current generation.
    while (slots[slot].generation == generation) {
      if (slots[slot].key == key) return slots[slot].code;
      slot = (slot + 1) & mask;
    }
    return -1;
  }
  void insert(uint32_t slot, const ValueKey& key, int code) {
    slots[slot].generation = generation;
    slots[slot].key = key;
    slots[slot].code = code;
  }

private:
  struct Slot {
    uint64_t generation = 0;
    ValueKey key = ValueKey(UNSET);
    int code = 0;
  };
  uint32_t mask;
  uint64_t generation;
  std::vector<Slot> slots;
};

/** Loci of a log-scale population; a missing one has a non-finite first entry. */
struct LogScaleLoci {
  const Population& population;
  int size() const { return population.size(); }
  int numLoci(int i) const { return population[i]->getGenotype().getNumLoci(); }
  bool isMissing(int i, int j) const { return population[i]->getGenotype()[j].isMissing(); }
  void entries(int i, int j, float out[3]) const {
    const Locus& locus = population[i]->getGenotype()[j];
    for (int k = 0; k < 3; ++k) out[k] = locus[k];
  }
  // Entries stored as MISSING's value: three negative infinities on the log scale.
  static float missingEntry() { return -std::numeric_limits<float>::infinity(); }
};

/** Loci of linear-scale genotypes; a missing one has a NaN first entry. */
struct LinearLoci {
  const std::vector<LinearGenotype>& individuals;
  int size() const { return static_cast<int>(individuals.size()); }
  int numLoci(int i) const { return individuals[i].getNumSites(); }
  bool isMissing(int i, int j) const { return individuals[i].isMissing(j); }
  void entries(int i, int j, float out[3]) const { std::memcpy(out, individuals[i].site(j), 3 * sizeof(float)); }
  static float missingEntry() { return std::numeric_limits<float>::quiet_NaN(); }
};

}  // namespace

struct SiteValueCodes::SiteBlock {
  std::vector<int> numValues;  ///< per site of the block; 0 when uncoded
  std::vector<float> values;   ///< entries of the coded sites' values, MISSING first
};

SiteValueCodes::SiteValueCodes(const Population& population, int numSites, KESTO::WorkerPool& pool, int maxValues)
    : numIndividuals(population.size()), numSites(numSites) {
  build(LogScaleLoci{population}, pool, maxValues);
}

SiteValueCodes::SiteValueCodes(const std::vector<LinearGenotype>& individuals, int numSites, KESTO::WorkerPool& pool,
                               int maxValues)
    : numIndividuals(static_cast<int>(individuals.size())), numSites(numSites) {
  build(LinearLoci{individuals}, pool, maxValues);
}

template <class Loci>
void SiteValueCodes::build(const Loci& loci, KESTO::WorkerPool& pool, int maxValues) {
  // Codes are 16 bits, so 65536 codes at most; fewer than 2 leave no room beside MISSING.
  if (maxValues < 2 || maxValues > MAX_VALUES) INTERNAL_ERROR("SiteValueCodes");
  for (int i = 0; i < numIndividuals; ++i)
    if (loci.numLoci(i) < numSites) INTERNAL_ERROR("SiteValueCodes");
  codes.resize(static_cast<size_t>(numSites) * numIndividuals);
  int numBlocks = (numSites + SITES_PER_TASK - 1) / SITES_PER_TASK;
  std::vector<SiteBlock> blocks(numBlocks);
  // Each block writes only its own sites' rows of the site-major codes and its own SiteBlock, so
  // tasks share no output.
  pool.forEach(numBlocks, [&](int b) {
    int first = b * SITES_PER_TASK;
    int end = first + SITES_PER_TASK < numSites ? first + SITES_PER_TASK : numSites;
    codeBlock(loci, first, end, maxValues, blocks[b]);
  });

  // Prefix sums over all sites in block order: counts 3, 0, 2 give valueStart 0, 3, 3, 5, the
  // middle site uncoded.
  valueStart.assign(1, 0);
  valueStart.reserve(static_cast<size_t>(numSites) + 1);
  size_t totalEntries = 0;
  for (const SiteBlock& block : blocks) {
    for (int count : block.numValues) valueStart.push_back(valueStart.back() + static_cast<size_t>(count));
    totalEntries += block.values.size();
  }
  values.reserve(totalEntries);
  // Blocks append in site order, so site j's values start at entry 3 * valueStart[j].
  for (const SiteBlock& block : blocks) values.insert(values.end(), block.values.begin(), block.values.end());
}

template <class Loci>
void SiteValueCodes::codeBlock(const Loci& loci, int firstSite, int endSite, int maxValues, SiteBlock& block) {
  // A site has at most one value per individual plus MISSING, and never more than maxValues codes.
  int capacity = numIndividuals + 1 < maxValues ? numIndividuals + 1 : maxValues;
  SiteValueMap map(capacity);
  const float missing = Loci::missingEntry();
  for (int j = firstSite; j < endSite; ++j) {
    map.clear();
    size_t siteEntries = block.values.size();
    // MISSING's value goes first, so it sits at code 0.
    block.values.insert(block.values.end(), {missing, missing, missing});
    int numValues = 1;
    Code* siteCodes = &codes[static_cast<size_t>(j) * numIndividuals];
    for (int i = 0; i < numIndividuals && numValues > 0; ++i) {
      if (loci.isMissing(i, j)) {
        siteCodes[i] = MISSING;
        continue;
      }
      float entries[3];
      loci.entries(i, j, entries);
      ValueKey key(entries);
      uint32_t slot;
      int code = map.find(key, slot);
      if (code < 0) {
        // Another new value would need code maxValues, which does not exist.
        if (numValues == maxValues) {
          numValues = 0;  // too many: the site stays uncoded
          break;
        }
        code = numValues++;
        map.insert(slot, key, code);
        block.values.insert(block.values.end(), entries, entries + 3);
      }
      siteCodes[i] = static_cast<Code>(code);
    }
    // Drops this site's entries, MISSING's included, so its count of 0 marks it uncoded; codes
    // already written stay, but callers skip them.
    if (numValues == 0) block.values.resize(siteEntries);
    block.numValues.push_back(numValues);
  }
}
