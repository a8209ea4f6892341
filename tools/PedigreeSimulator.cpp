/*
 * Simulates a pedigree and its sequencing data from a single MT19937 generator. Construction
 * validates the settings, seeds the generator, builds the Pedigree and lays out the site
 * positions. Each nextSite call then draws the bases, every member's genotype and the sampled
 * members' reads and PLs. Because the generator is used in a fixed order, the output depends only
 * on the settings. With linked sites, the per-member allele and gamete-source vectors carry state
 * from one site to the next.
 */
#include "tools/PedigreeSimulator.h"

#include <climits>
#include <cmath>
#include <stdexcept>

#include <gsl/gsl_randist.h>

namespace {

const char BASES[] = "ACGT";

// A site that does not vary among the sampled individuals is redrawn, as a
// caller writes variant sites only; with a spectrum that almost never varies
// in the sample we give up after this many draws instead of looping on.
const int MAX_SITE_DRAWS = 1000;

void require(bool condition, const char* message) {
  if (!condition) throw std::invalid_argument(message);
}

bool positiveFinite(double x) { return std::isfinite(x) && x > 0.0; }

}  // namespace

// Members are initialised in declaration order (settings, rng, pedigree, readModel). The pedigree
// therefore sees validated settings and an already seeded generator, and reordering these fields
// would break that.
PedigreeSimulator::PedigreeSimulator(const SimulationSettings& settingsIn)
    : settings(validated(settingsIn)),
      rng(makeGenerator(settingsIn.seed), gsl_rng_free),
      pedigree(settings, rng.get()),
      readModel(settings.errorRate) {
  layOutSites();
}

// Returns its argument so that validation runs in the initializer list, before anything is drawn
// or any output file is opened.
const SimulationSettings& PedigreeSimulator::validated(const SimulationSettings& s) {
  require(s.sites >= 1, "the number of sites (--sites) must be at least 1");
  require(s.mothers >= 1, "the number of mothers (--mothers) must be at least 1");
  require(s.candidateMales >= 1, "the number of candidate males (--males) must be at least 1");
  require(s.offspringPerMother >= 1, "the offspring per mother (--offspring) must be at least 1");
  // In double: with a second generation the count grows with offspring squared.
  const double offspring = s.offspringPerMother;
  const double grandchildren = s.generations == 2 ? offspring * offspring : 0.0;
  // For example, 10 mothers with 3 offspring over two generations give 10 × (1 + 3 + 9) = 130
  // members plus the males.
  require(static_cast<double>(s.mothers) * (1.0 + offspring + grandchildren) + s.candidateMales <= 10000000.0,
          "the pedigree may hold at most 10000000 individuals (mothers, males and offspring)");
  require(s.unsampledFatherFraction >= 0.0 && s.unsampledFatherFraction <= 1.0,
          "the unsampled-father fraction (--unsampled) must lie in [0, 1]");
  require(s.unsampledMotherFraction >= 0.0 && s.unsampledMotherFraction <= 1.0,
          "the unsampled-mother fraction (--unsampled-mothers) must lie in [0, 1]");
  require(positiveFinite(s.meanDepth) && s.meanDepth <= 10000.0,
          "the mean depth (--depth) must be greater than 0 and at most 10000");
  require(s.errorRate >= 0.0 && s.errorRate <= 0.5, "the error rate (--error) must lie in [0, 0.5]");
  require(positiveFinite(s.betaAlpha) && positiveFinite(s.betaBeta),
          "the Beta parameters (--alpha, --beta) must be greater than 0");
  require(s.chromosomes >= 1 && s.chromosomes <= s.sites,
          "the number of chromosomes (--chromosomes) must lie between 1 and the number of sites");
  require(s.meanGap >= 1, "the mean gap (--gap) must be at least 1");
  require(s.generations == 1 || s.generations == 2, "the number of generations (--generations) must be 1 or 2");
  require(!s.linked ||
              (std::isfinite(s.recombinationRate) && s.recombinationRate >= 0.0 && s.recombinationRate <= 1000000.0),
          "the recombination rate (--linked) must lie in [0, 1000000] cM per Mb");
  // Rounds up: 10 sites on 3 chromosomes put at most 4 on one. Each step is at most 2g-1, so the
  // last position plus g must fit in an int.
  const long long sitesOnLongest = (s.sites + s.chromosomes - 1) / s.chromosomes;
  require(sitesOnLongest * (2LL * s.meanGap - 1) + s.meanGap <= INT_MAX,
          "sites per chromosome times the mean gap (--gap) leave the 32-bit position range");
  return s;
}

gsl_rng* PedigreeSimulator::makeGenerator(unsigned long seed) {
  gsl_rng* generator = gsl_rng_alloc(gsl_rng_mt19937);
  if (generator == nullptr) throw std::bad_alloc();
  gsl_rng_set(generator, seed);
  return generator;
}

void PedigreeSimulator::layOutSites() {
  const int perChromosome = settings.sites / settings.chromosomes;
  const int remainder = settings.sites % settings.chromosomes;
  // gsl_rng_uniform_int returns 0 .. gapRange-1, so each step is 1 .. 2g-1 with mean g; a mean gap
  // of 10 gives steps of 1 to 19.
  const unsigned long gapRange = 2UL * static_cast<unsigned long>(settings.meanGap) - 1;
  sitePositions.reserve(settings.sites);
  siteChromosomes.reserve(settings.sites);
  for (int c = 0; c < settings.chromosomes; ++c) {
    chromosomeNames.push_back("chr" + std::to_string(c + 1));
    // The first remainder chromosomes take one extra site each; 10 sites on 3 chromosomes give 4,
    // 3, 3.
    const int count = perChromosome + (c < remainder ? 1 : 0);
    int position = 0;
    for (int i = 0; i < count; ++i) {
      position += 1 + static_cast<int>(gsl_rng_uniform_int(rng.get(), gapRange));
      sitePositions.push_back(position);
      siteChromosomes.push_back(c);
    }
    // The recorded length leaves one mean gap after the last site.
    chromosomeLengths.push_back(position + settings.meanGap);
  }
}

bool PedigreeSimulator::nextSite(SimulatedSite& site) {
  if (nextIndex == sitePositions.size()) return false;
  site.chromosome = siteChromosomes[nextIndex];
  site.position = sitePositions[nextIndex];
  ++nextIndex;
  const unsigned long refIndex = gsl_rng_uniform_int(rng.get(), 4);
  site.ref = BASES[refIndex];
  // Adding 1 to 3 before the modulo always gives a base other than REF. For example, refIndex 3
  // with a draw of 1 gives (3 + 2) % 4 = 1.
  site.alt = BASES[(refIndex + 1 + gsl_rng_uniform_int(rng.get(), 3)) % 4];
  // Gamete sources must move to the current site before drawGenotypes reads them in
  // linkedAltCopies.
  if (settings.linked) advanceGametes(nextIndex - 1);
  drawGenotypes(site);
  drawReads(site);
  return true;
}

void PedigreeSimulator::drawGenotypes(SimulatedSite& site) {
  const std::vector<PedigreeMember>& members = pedigree.getMembers();
  const std::vector<int>& sampled = pedigree.getSampled();
  site.genotypes.resize(members.size());
  // Each retry draws a new founder frequency and new genotypes. In linked mode the gamete sources
  // of this site stay as they are, and only the founders' alleles change.
  for (int draw = 0; draw < MAX_SITE_DRAWS; ++draw) {
    // p is the founder ALT frequency for this attempt, drawn from Beta(alpha, beta).
    const double p = gsl_ran_beta(rng.get(), settings.betaAlpha, settings.betaBeta);
    for (size_t i = 0; i < members.size(); ++i) {
      const PedigreeMember& member = members[i];
      int altCopies;
      if (settings.linked) {
        altCopies = linkedAltCopies(i, p);
      } else if (member.mother < 0) {
        altCopies = (gsl_rng_uniform(rng.get()) < p) + (gsl_rng_uniform(rng.get()) < p);
      } else {
        // Parents always precede children in member order, so their genotypes from this attempt
        // are already set.
        altCopies = transmittedAllele(site.genotypes[member.mother]) + transmittedAllele(site.genotypes[member.father]);
      }
      site.genotypes[i] = static_cast<unsigned char>(altCopies);
    }
    long altCount = 0;
    // A site counts as variable when the sampled members carry at least one ALT and at least one
    // REF allele; unsampled members do not count.
    for (int i : sampled) altCount += site.genotypes[i];
    const long alleleCount = 2L * static_cast<long>(sampled.size());
    if (altCount > 0 && altCount < alleleCount) {
      site.founderAltFreq = p;
      site.sampleAltFreq = static_cast<double>(altCount) / static_cast<double>(alleleCount);
      return;
    }
  }
  throw std::runtime_error("no variable site among the sampled individuals after " + std::to_string(MAX_SITE_DRAWS) +
                           " draws: widen the allele-frequency spectrum (--alpha, --beta) or sample more individuals");
}

void PedigreeSimulator::advanceGametes(size_t siteIndex) {
  const size_t n = pedigree.getMembers().size();
  const bool chromosomeStart = siteIndex == 0 || siteChromosomes[siteIndex] != siteChromosomes[siteIndex - 1];
  double switchChance = 0.5;
  if (!chromosomeStart) {
    // Converts base pairs at cM per Mb into Morgans and applies Haldane's map. At rate 1, a gap of
    // 1,000,000 is 0.01 M, giving a switch chance of about 0.0099.
    double morgans = (sitePositions[siteIndex] - sitePositions[siteIndex - 1]) * settings.recombinationRate * 1e-8;
    switchChance = 0.5 * (1.0 - std::exp(-2.0 * morgans));
  }
  // The member count never changes, so these resizes allocate only on the first linked site.
  maternalAllele.resize(n);
  paternalAllele.resize(n);
  maternalSource.resize(n);
  paternalSource.resize(n);
  for (size_t i = pedigree.getFounderCount(); i < n; ++i) {
    // A new chromosome starts each gamete on a random haplotype; along it
    // the gamete switches with the crossover chance of the gap.
    if (chromosomeStart) {
      maternalSource[i] = gsl_rng_uniform(rng.get()) < 0.5;
      paternalSource[i] = gsl_rng_uniform(rng.get()) < 0.5;
    } else {
      // XOR with a successful draw flips the gamete to the parent's other haplotype, which models
      // a crossover in the gap.
      maternalSource[i] ^= gsl_rng_uniform(rng.get()) < switchChance;
      paternalSource[i] ^= gsl_rng_uniform(rng.get()) < switchChance;
    }
  }
}

int PedigreeSimulator::linkedAltCopies(size_t i, double p) {
  const PedigreeMember& member = pedigree.getMembers()[i];
  if (member.mother < 0) {
    maternalAllele[i] = gsl_rng_uniform(rng.get()) < p;
    paternalAllele[i] = gsl_rng_uniform(rng.get()) < p;
  } else {
    const int m = member.mother, f = member.father;
    // A source bit of 1 copies the parent's paternal haplotype, and 0 copies its maternal one.
    maternalAllele[i] = maternalSource[i] ? paternalAllele[m] : maternalAllele[m];
    paternalAllele[i] = paternalSource[i] ? paternalAllele[f] : maternalAllele[f];
  }
  return maternalAllele[i] + paternalAllele[i];
}

// A parent passes ALT with chance genotype/2: never at 0, half the time at 1, always at 2.
int PedigreeSimulator::transmittedAllele(int genotype) { return gsl_rng_uniform(rng.get()) < genotype / 2.0 ? 1 : 0; }

void PedigreeSimulator::drawReads(SimulatedSite& site) {
  const std::vector<int>& sampled = pedigree.getSampled();
  site.depths.resize(sampled.size());
  site.pl.resize(3 * sampled.size());
  site.quality = 0;
  for (size_t s = 0; s < sampled.size(); ++s) {
    const int genotype = site.genotypes[sampled[s]];
    // A heterozygote has its first allele ALT and its second REF, and each read picks one of the
    // two alleles with chance 0.5.
    const bool firstAlleleAlt = genotype >= 1;
    const bool secondAlleleAlt = genotype == 2;
    const int depth = static_cast<int>(gsl_ran_poisson(rng.get(), settings.meanDepth));
    int altReads = 0;
    for (int r = 0; r < depth; ++r) {
      bool alt = gsl_rng_uniform(rng.get()) < 0.5 ? firstAlleleAlt : secondAlleleAlt;
      // The sequencing error flips the read to the other allele, independently of which allele was
      // picked.
      if (gsl_rng_uniform(rng.get()) < settings.errorRate) alt = !alt;
      altReads += alt;
    }
    site.depths[s] = depth;
    double logL[3];
    readModel.logLikelihoods(altReads, depth - altReads, logL);
    ReadModel::phredScale(logL, &site.pl[3 * s]);
    // The site quality is the sum, over samples, of the first of each sample's three PL values.
    site.quality += site.pl[3 * s];
  }
}
