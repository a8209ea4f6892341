/*
 * Command-line driver that loads a population file and then prints one of three results: the
 * likeliest father of each mother-child pair, a similarity matrix of the population, or two-parent
 * inference for each child. startUp must run before any of them: it reads the population, takes
 * the reference frequencies from the reader, checks every individual's locus count, passes the
 * frequencies to the scorer, logifies the population, indexes names and fills the mate table. For
 * fathers, inferFather reads the pair records in the window given by -f and -l, and infer scores
 * every other individual through computeJoint, sorts the finite scores and writes the columns.
 * sampleSizes collects the loci used by each scoring across all pairs and is averaged at the end.
 */
#include "kinora/Application.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <iostream>
#include <memory>
#include <vector>

#include "KESTO/CommandLine.h"
#include "KESTO/Comparator.h"
#include "KESTO/Constants.h"
#include "KESTO/InternalError.h"
#include "KESTO/NumberText.h"
#include "KESTO/SumLogProbs.h"
#include "KESTO/SummaryStats.h"
#include "KESTO/VectorSorter.h"
#include "kinora/SimilarityScorer.h"

// Read by infer for the number of posterior lines; main sets it from -p.
int NUM_CONTENDERS = 1;

namespace {

const char* const PAIR_PATTERN = "^mother-child:";
const int ID_BUCKETS = 997;
const char* const FIELD_SEPARATORS = " \t\n\r";
const char* const NOT_AVAILABLE = "NA";

KESTO::String usageText() {
  return KESTO::String(
      "\n"
      "kinora [options] <pairs.txt> <population.txt>\n"
      "  where: -e <*.txt> = use mating eligibility list\n"
      "         -f X = start at index X (\"first\")\n"
      "         -l X = end at index X-1 inclusive (\"last\")\n"
      "         -m = use loci missing by mother\n"
      "         -b = infer both the mother and the father\n"
      "         -p X = emit posteriors of top contenders (\"NUM_CONTENDERS\")\n"
      "         -s = output similarity score\n"
      "         -n X = number of permutations used to compute a p value\n"
      "\t\n");
}

/** Base-10 conversion as strtol does it (no digits give 0), narrowed to int. */
int toInt(const KESTO::String& text) { return KESTO::toInt32(std::strtol(text.c_str(), nullptr, 10)); }

void openInput(std::ifstream& in, const KESTO::String& fileName) {
  in.open(fileName);
  if (!in.is_open()) throw KESTO::String("Can't open file: ") + fileName;
}

/** A stream that broke while being read ends its loop like end of file; report it here. */
void checkRead(const std::istream& in, const KESTO::String& fileName) {
  if (in.bad()) throw KESTO::String("Error reading file: ") + fileName;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
/** Orders hits by score only. */
class PairComp : public KESTO::Comparator<Hit> {
public:
  bool equal(Hit& a, Hit& b) override { return a.score == b.score; }
  bool greater(Hit& a, Hit& b) override { return a.score > b.score; }
  bool less(Hit& a, Hit& b) override { return a.score < b.score; }
};
#pragma GCC diagnostic pop

}  // namespace

// eligibilityListLoaded false lets areEligibleMates accept IDs the name index lacks.
Application::Application()
    : pairRegex(PAIR_PATTERN),
      nameToIndex(ID_BUCKETS),
      useMotherMissing(false),
      emitPosteriors(false),
      eligibilityListLoaded(false) {}

Application::~Application() {}

int Application::main(int argc, char** argv) {
  // Letters followed by ':' take a value.
  KESTO::CommandLine commandLine(argc, argv, "e:f:n:l:p:mbs");
  // The usage text is thrown as the message when there are not exactly two arguments.
  if (commandLine.numArgs() != 2) throw usageText();
  KESTO::String pairsFile = commandLine.arg(0);
  KESTO::String populationFile = commandLine.arg(1);

  // "-f 2 -l 5" handles records 2, 3 and 4, counting from 0.
  int first = commandLine.option('f') ? toInt(commandLine.optParm('f')) : 0;
  // X - 1 wraps like a 32-bit int for X = INT_MIN.
  int last = commandLine.option('l')
                 ? static_cast<int>(static_cast<unsigned>(toInt(commandLine.optParm('l'))) - 1u)
                 : INT_MAX;
  int simulationCount = commandLine.option('n') ? toInt(commandLine.optParm('n')) : 0;
  bool bothParents = commandLine.option('b');
  bool similarity = commandLine.option('s');
  useMotherMissing = commandLine.option('m');
  // Set whether or not -p is given; emitPosteriors alone decides whether infer uses it.
  NUM_CONTENDERS = toInt(commandLine.optParm('p'));
  emitPosteriors = commandLine.option('p');

  KinReader reader;
  startUp(populationFile, reader, commandLine.option('e'), commandLine.optParm('e'));
  if (similarity)
    outputSimilarityScore(pairsFile, reader);
  else if (bothParents)
    inferBothParents(pairsFile, reader);
  else
    inferFather(pairsFile, reader, first, last, simulationCount);
  return 0;
}

void Application::startUp(const KESTO::String& populationFile, KinReader& reader, bool useEligibilityList,
                          const KESTO::String& eligibilityFile) {
  std::ifstream in;
  openInput(in, populationFile);
  reader.loadPopulation(in, population);
  // Checked after the load, so a stream that broke mid-file is reported rather than read as a
  // short population.
  checkRead(in, populationFile);
  in.close();

  // Taken before checkPopulationLoci, which compares every individual against its size.
  refFreqs = reader.getRefFreqs();
  checkPopulationLoci(populationFile);
  scorer.setRefFreqs(refFreqs);
  // logify runs once here on the population, and on each mother and child as they are read, so
  // every genotype reaches the scorer in the same form.
  population.logify();
  mapNames();
  if (useEligibilityList) {
    loadEligibleMates(eligibilityFile);
    return;
  }
  // Without a list, every cell is true and every pair may mate.
  eligible.resize(population.size());
  KESTO::Array1D<bool>& cells = eligible.getStorage();
  for (int i = 0; i < cells.getSize(); ++i) cells[i] = true;
}

// The scoring reads every individual over the mother's loci and the site
// tables over the same range, so all of them must agree with the loci line.
void Application::checkPopulationLoci(const KESTO::String& populationFile) {
  int numSites = static_cast<int>(refFreqs.size());
  for (int i = 0; i < population.size(); ++i) {
    Individual& individual = *population[i];
    int numLoci = individual.getGenotype().getNumLoci();
    if (numLoci != numSites)
      throw KESTO::String("Population file ") + populationFile + ": individual " + individual.getID() +
          " has " + numLoci + " loci, but the loci line lists " + numSites + " sites";
  }
}

void Application::checkPairLoci(Individual& individual, const char* role, long long recordIndex) {
  int numLoci = individual.getGenotype().getNumLoci();
  int numSites = static_cast<int>(refFreqs.size());
  if (numLoci != numSites)
    throw KESTO::String("Pair record ") + static_cast<long>(recordIndex) + ": " + role + " " +
        individual.getID() + " has " + numLoci + " loci, but the population has " + numSites;
}

void Application::mapNames() {
  for (int i = 0; i < population.size(); ++i) {
    const KESTO::String& id = population[i]->getID();
    // lookup stores the index; when two individuals share an ID, the later one's index is kept.
    nameToIndex.lookup(id.c_str(), 0, static_cast<int>(id.length())) = i;
  }
}

int Application::lookupID(const KESTO::String& id) {
  int* index = nameToIndex.find(id.c_str(), 0, static_cast<int>(id.length()));
  return index ? *index : -1;
}

bool Application::areEligibleMates(const KESTO::String& first, const KESTO::String& second) {
  int i = lookupID(first);
  int j = lookupID(second);
  // An unknown ID counts as eligible only when no list was loaded.
  if (i < 0 || j < 0) return !eligibilityListLoaded;
  return eligible.safeIndex(i, j);
}

void Application::loadEligibleMates(const KESTO::String& fileName) {
  eligible.resize(population.size());
  KESTO::Array1D<bool>& cells = eligible.getStorage();
  // With a list, no pair may mate unless a line of the list allows it.
  for (int i = 0; i < cells.getSize(); ++i) cells[i] = false;
  eligibilityListLoaded = true;

  std::ifstream in;
  openInput(in, fileName);
  KESTO::String line;
  while (std::getline(in, line)) {
    line.trimWhitespace();
    std::unique_ptr<KESTO::Vector<KESTO::String>> fields(line.getFields(FIELD_SEPARATORS));
    // Lines without exactly two fields are skipped.
    if (fields->size() != 2) continue;
    if ((*fields)[0] == "NA") (*fields)[0] = "emptygenotype";
    int i = lookupID((*fields)[0]);
    int j = lookupID((*fields)[1]);
    if (i < 0 || j < 0) continue;
    // Only the (first, second) cell is set, and computeJoint asks areEligibleMates with the mother
    // first.
    eligible.safeIndex(i, j) = true;
  }
  checkRead(in, fileName);
}

void Application::inferFather(const KESTO::String& pairsFile, KinReader& reader, int first, int last,
                              int simulationCount) {
  std::ifstream in;
  openInput(in, pairsFile);
  // Counts every pair record, also those outside the window, so -f and -l refer to positions in
  // the file.
  long long recordIndex = 0;
  KESTO::String line;
  while (std::getline(in, line)) {
    if (!pairRegex.search(line)) continue;
    std::unique_ptr<Individual> mother(reader.loadIndividual(in));
    if (!mother) {
      checkRead(in, pairsFile);
      throw "Expecting individual in file (mother)";
    }
    std::unique_ptr<Individual> child(reader.loadIndividual(in));
    if (!child) {
      checkRead(in, pairsFile);
      throw "Expecting individual in file (child)";
    }
    if (first <= recordIndex && recordIndex <= last) {
      checkPairLoci(*mother, "mother", recordIndex);
      checkPairLoci(*child, "child", recordIndex);
      mother->logify();
      child->logify();
      infer(*mother, *child, population, simulationCount);
    }
    ++recordIndex;
    // Stops reading once the last index in the window is done.
    if (recordIndex > last) break;
  }
  checkRead(in, pairsFile);
  std::cout << '\n' << std::flush;
  // The mean is over every scored candidate of every pair, not per pair.
  KESTO::SummaryStats stats(sampleSizes);
  std::cout << "#mean sample size: " << stats.getMean() << std::endl;
}

void Application::infer(Individual& mother, Individual& child, Population& population, int simulationCount) {
  std::cout << mother.getID() << '\t' << child.getID() << '\t';
  int n = population.size();
  KESTO::Vector<Hit> hits;
  hits.reserve(n);
  collectHits(mother, child, population, hits);
  KESTO::Vector<float> scores;
  scores.reserve(hits.size());
  for (const Hit& hit : hits) scores.push_back(hit.score);
  // The log-sum of all kept scores, later used to normalize each posterior.
  float logSum = KESTO::sumLogProbs(scores);
  sortHits(hits);

  writeResultColumns(mother, child, population, simulationCount, hits, logSum);

  if (!emitPosteriors || NUM_CONTENDERS <= 0 || n <= 0) return;
  // hits can be shorter than the population, since the mother, the child and candidates with a
  // non-finite score are left out.
  for (int r = 0; r < NUM_CONTENDERS && r < n && r < static_cast<int>(hits.size()); ++r) {
    float difference = hits[r].score - logSum;
    std::cout << "\tposterior\t" << r << '\t' << std::exp(static_cast<double>(difference)) << '\t'
              << population[hits[r].index]->getID() << std::endl;
  }
}

void Application::collectHits(Individual& mother, Individual& child, Population& population,
                              KESTO::Vector<Hit>& hits) {
  for (int i = 0; i < population.size(); ++i) {
    Individual& candidate = *population[i];
    // Candidates are skipped by ID, so an individual sharing the mother's or the child's ID is
    // never scored.
    if (candidate.getID() == child.getID()) continue;
    if (candidate.getID() == mother.getID()) continue;
    int count = 0;
    float score = computeJoint(mother, child, candidate, count);
    if (count < 0) INTERNAL_ERROR("kinora");
    // An ineligible mate scores negative infinity and is dropped here, as is a NaN score.
    if (!std::isfinite(score)) continue;
    hits.push_back(Hit{score, i, count});
  }
}

void Application::sortHits(KESTO::Vector<Hit>& hits) {
  PairComp comparator;
  KESTO::VectorSorter<Hit> sorter(hits, comparator);
  sorter.sortDescendInPlace();
}

// Best ID, posterior, count and margin; "NA" for each that does not exist
// (no ranked candidate, or no runner-up for the margin). Then the
// significance column or the end of the line.
void Application::writeResultColumns(Individual& mother, Individual& child, Population& population,
                                     int simulationCount, KESTO::Vector<Hit>& hits, float logSum) {
  // Stays NaN when there is no runner-up, and is passed on as such to appendSignificance.
  float margin = std::numeric_limits<float>::quiet_NaN();
  if (hits.empty()) {
    std::cout << NOT_AVAILABLE << '\t' << NOT_AVAILABLE << '\t' << NOT_AVAILABLE;
  } else {
    Hit& best = hits[0];
    if (static_cast<float>(best.count) < 0) INTERNAL_ERROR("kinora");
    float posterior = static_cast<float>(std::exp(static_cast<double>(best.score - logSum)));
    std::cout << population[best.index]->getID() << '\t' << static_cast<double>(posterior) << '\t'
              << static_cast<double>(static_cast<float>(best.count));
  }
  std::cout << '\t';
  if (hits.size() >= 2) {
    // Best minus second score; after the descending sort it is not negative.
    margin = hits[0].score - hits[1].score;
    std::cout << static_cast<double>(margin);
  } else {
    std::cout << NOT_AVAILABLE;
  }
  // With no permutations the line ends here; otherwise appendSignificance writes the rest of it.
  if (simulationCount == 0)
    std::cout << std::endl;
  else
    appendSignificance(mother, child, population, simulationCount, margin, static_cast<int>(hits.size()));
}

float Application::computeJoint(Individual& mother, Individual& child, Individual& father, int& lociUsed) {
  // Reset first, so an ineligible candidate reports 0 loci.
  lociUsed = 0;
  if (!areEligibleMates(mother.getID(), father.getID()))
    return static_cast<float>(KESTO::NEGATIVE_INFINITY);
  // The mother's locus count sets the range scored for all three individuals.
  int numLoci = mother.getGenotype().getNumLoci();
  if (child.getGenotype().getNumLoci() < numLoci || father.getGenotype().getNumLoci() < numLoci ||
      scorer.getNumSites() < numLoci)
    INTERNAL_ERROR("kinora");
  float score = scorer.score(mother.getGenotype().data(), child.getGenotype().data(),
                             father.getGenotype().data(), numLoci, useMotherMissing, lociUsed);
  // Only eligible candidates add to sampleSizes.
  sampleSizes.push_back(lociUsed);
  return score;
}

float Application::getBackgroundFreq(Allele genotype, int site) {
  if (genotype < HOM_REF || genotype > HOM_ALT) INTERNAL_ERROR("kinora");
  float freqs[3];
  JointScorer::backgroundFreqs(refFreqs[site], freqs);
  // freqs is indexed by genotype, which the check above keeps within HOM_REF to HOM_ALT.
  return freqs[genotype];
}

void Application::inferBothParents(const KESTO::String& filename, KinReader& reader) {
  std::ifstream in;
  openInput(in, filename);
  while (true) {
    std::unique_ptr<Individual> child(reader.loadIndividual(in));
    // Reads children until loadIndividual returns null; checkRead then tells a broken stream from
    // the end of the file.
    if (!child) break;
    child->logify();
    inferBoth(*child, population);
  }
  checkRead(in, filename);
  KESTO::SummaryStats stats(sampleSizes);
  std::cout << "#mean sample size: " << stats.getMean() << std::endl;
}

void Application::inferBoth(Individual&, Population&) {
  INTERNAL_ERROR("kinora");
}

void Application::outputSimilarityScore(const KESTO::String&, KinReader&) {
  SimilarityScorer similarity(population);
  int n = population.size();
  // Row a needs (a, b) for b < a, which earlier rows computed as (b, a):
  // keep each row from its diagonal on.
  std::vector<size_t> rowStart(n);
  // Row a holds n - a cells, n(n+1)/2 in all: for n = 3, rows start at 0, 3 and 5, and cells is 6.
  size_t cells = 0;
  for (int a = 0; a < n; ++a) {
    rowStart[a] = cells;
    cells += static_cast<size_t>(n - a);
  }
  std::vector<float> upper(cells);
  for (int a = 0; a < n; ++a) {
    similarity.scoreRow(a, a, &upper[rowStart[a]]);
    for (int b = 0; b < n; ++b) {
      // For a = 2, b = 0 this reads upper[0 + 2], the cell that row 0 computed for (0, 2).
      float score = b < a ? upper[rowStart[b] + (a - b)] : upper[rowStart[a] + (b - a)];
      std::cout << static_cast<double>(score) << '\t';
    }
    // Each row is flushed as soon as it is complete.
    std::cout << '\n' << std::flush;
  }
}

float Application::computeSScore(Individual& a, Individual& b) {
  int numLoci = a.getGenotype().getNumLoci();
  if (b.getGenotype().getNumLoci() < numLoci) INTERNAL_ERROR("kinora");
  float sum = 0.0f;
  float count = 0.0f;
  for (int i = 0; i < numLoci; ++i) {
    const Locus& x = a.getGenotype()[i];
    const Locus& y = b.getGenotype()[i];
    if (x.isMissing() || y.isMissing()) continue;
    float p[3];
    float q[3];
    for (int k = 0; k < 3; ++k) {
      // The locus entries are exponentiated before the products are summed.
      p[k] = static_cast<float>(std::exp(static_cast<double>(x[k])));
      q[k] = static_cast<float>(std::exp(static_cast<double>(y[k])));
    }
    // Over the loci where neither is missing, the sum of the products of the two individuals'
    // three entries; count is the number of such loci.
    sum += (p[0] * q[0] + p[1] * q[1]) + p[2] * q[2];
    count += 1.0f;
  }
  return sum / count;
}
