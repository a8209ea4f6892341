#include "kinora/run/Application.h"

#include <cerrno>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <iomanip>
#include <sstream>

#include "KESTO/Constants.h"
#include "KESTO/FileError.h"
#include "KESTO/InternalError.h"
#include "KESTO/NarrowMath.h"
#include "KESTO/SumLogProbs.h"
#include "kinora/bothparents/BothParentsInference.h"
#include "kinora/scoring/HitRanking.h"
#include "kinora/run/PairRecordReader.h"
#include "kinora/relationship/RelationshipMode.h"
#include "kinora/run/ResultColumn.h"
#include "kinora/similarity/SimilarityScorer.h"

int NUM_CONTENDERS = 1;

namespace {

const int ID_BUCKETS = 997;
const char* const FIELD_SEPARATORS = " \t\n\r";
const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

/** Whether a file that did not read as a population file starts as a VCF does (text or compressed). */
bool looksLikeVcf(const KESTO::String& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  char start[12] = {0};
  in.read(start, sizeof start);
  std::streamsize got = in.gcount();
  if (got >= 2 && static_cast<unsigned char>(start[0]) == 0x1f && static_cast<unsigned char>(start[1]) == 0x8b)
    return true;
  return got == 12 && std::string(start, 12) == "##fileformat";
}

}  // namespace

Application::Application()
    : nameToIndex(ID_BUCKETS), pairsWithoutSignificance(0), seedSource(&Application::clockSeed) {}

Application::~Application() {}

int Application::main(int argc, char** argv) {
  RunOptions runOptions = RunOptions::fromCommandLine(argc, argv, std::cerr);
  if (runOptions.help) {
    std::cout << RunOptions::helpText() << std::flush;
    return 0;
  }
  setOptions(runOptions);
  Mode mode = options.mode();
  if (mode == Mode::Father && options.simulationCount != 0) checkGeneratorType();
  KinReader reader;
  startUp(options.populationFile, reader, options.useEligibilityList, options.eligibilityFile);
  switch (mode) {
    case Mode::Similarity:
      outputSimilarityScore(options.pairsFile, reader);
      break;
    case Mode::BothParents:
      inferBothParents(options.pairsFile, reader);
      break;
    case Mode::Relationship:
      RelationshipMode(*this, reader).run(std::cout);
      break;
    case Mode::Father:
      inferFather(options.pairsFile, reader, options.first, options.last, options.simulationCount);
      break;
  }
  return 0;
}

void Application::setOptions(const RunOptions& runOptions) {
  options = runOptions;
  NUM_CONTENDERS = options.numContenders;
}

void Application::startUp(const KESTO::String& populationFile, KinReader& reader, bool useEligibilityList,
                          const KESTO::String& eligibilityFile) {
  std::ifstream in;
  KESTO::openInput(in, populationFile);
  reader.setThreads(workers().size());
  reader.loadPopulation(in, population, populationFile);
  KESTO::checkRead(in, populationFile);
  in.close();

  refFreqs = reader.getRefFreqs();
  checkPopulationNotEmpty(populationFile);
  checkPopulationLoci(populationFile);
  scorer.setRefFreqs(refFreqs);
  workers().forEach(population.size(), [this](int i) { population[i]->logify(); });
  mapNames();
  if (useEligibilityList) loadEligibleMates(eligibilityFile);
}

// With no individual no mode can give a result; a VCF given in the
// population file's place is the usual reason.
void Application::checkPopulationNotEmpty(const KESTO::String& populationFile) {
  if (population.size() > 0) return;
  KESTO::String message = KESTO::String("Population file ") + populationFile +
                          " holds no individual: a population file is a \"loci:\" line followed by "
                          "\"individual\" lines";
  if (looksLikeVcf(populationFile))
    message +=
        KESTO::String("; ") + populationFile + " looks like a VCF, which genoprep converts into a population file";
  throw message;
}

// The scoring reads every individual over the mother's loci and the site
// tables over the same range, so all of them must agree with the loci line.
void Application::checkPopulationLoci(const KESTO::String& populationFile) {
  int numSites = static_cast<int>(refFreqs.size());
  for (int i = 0; i < population.size(); ++i) {
    Individual& individual = *population[i];
    int numLoci = individual.getGenotype().getNumLoci();
    if (numLoci != numSites)
      throw KESTO::String("Population file ") + populationFile + ": individual " + individual.getID() + " has " +
          numLoci + " loci, but the loci line lists " + numSites + " sites";
  }
}

void Application::checkPairLoci(Individual& individual, const char* role, long long recordIndex) {
  int numLoci = individual.getGenotype().getNumLoci();
  int numSites = static_cast<int>(refFreqs.size());
  if (numLoci != numSites)
    throw KESTO::String("Pair record ") + static_cast<long>(recordIndex) + ": " + role + " " + individual.getID() +
        " has " + numLoci + " loci, but the population has " + numSites;
}

void Application::mapNames() {
  for (int i = 0; i < population.size(); ++i) {
    const KESTO::String& id = population[i]->getID();
    nameToIndex.lookup(id.c_str(), 0, static_cast<int>(id.length())) = i;
  }
  indexOfMember.resize(population.size());
  for (int i = 0; i < population.size(); ++i) indexOfMember[i] = lookupID(population[i]->getID());
}

int Application::lookupID(const KESTO::String& id) {
  int* index = nameToIndex.find(id.c_str(), 0, static_cast<int>(id.length()));
  return index ? *index : -1;
}

bool Application::areEligibleMates(const KESTO::String& first, const KESTO::String& second) {
  return eligible.allows(lookupID(first), lookupID(second));
}

void Application::loadEligibleMates(const KESTO::String& fileName) {
  if (population.size() > MateEligibility::MAX_LISTED_INDIVIDUALS)
    throw KESTO::String("Population file ") + options.populationFile + " holds " + population.size() +
        " individuals, but an eligibility list (-e " + fileName + ") can be used with at most " +
        MateEligibility::MAX_LISTED_INDIVIDUALS;
  eligible.startList(population.size());

  std::ifstream in;
  KESTO::openInput(in, fileName);
  KESTO::String line;
  long long linesNamingStrangers = 0;
  KESTO::String firstStranger;
  while (std::getline(in, line)) {
    line.trimWhitespace();
    std::unique_ptr<KESTO::Vector<KESTO::String>> fields(line.getFields(FIELD_SEPARATORS));
    if (fields->size() != 2) continue;
    if ((*fields)[0] == "NA") (*fields)[0] = "emptygenotype";
    int i = lookupID((*fields)[0]);
    int j = lookupID((*fields)[1]);
    if (i < 0 || j < 0) {
      if (linesNamingStrangers++ == 0) firstStranger = i < 0 ? (*fields)[0] : (*fields)[1];
      continue;
    }
    eligible.allow(i, j);
  }
  KESTO::checkRead(in, fileName);
  if (linesNamingStrangers > 0)
    std::cerr << "kinora: " << linesNamingStrangers << " line(s) of the eligibility list " << fileName
              << " name an ID that is not in the population (the first: " << firstStranger << "); they are ignored"
              << std::endl;
  if (!eligible.allowsAnyPair())
    std::cerr << "kinora: the eligibility list " << fileName
              << " allows no pair of population members: no candidate can be ranked" << std::endl;
}

void Application::inferFather(const KESTO::String& pairsFile, KinReader& reader, int first, int last,
                              int simulationCount) {
  PairRecordReader pairs(pairsFile, reader);
  // Fewer pairs than threads (the last ones, or a file of one pair) run one
  // after another, each with the threads drawing and scoring its replicates.
  size_t batchSize = simulationCount > 0 ? static_cast<size_t>(workers().size()) : 1;
  std::vector<PendingPair> batch;
  bool more = true;
  while (more) {
    batch.clear();
    // A record that cannot be read is reported after the pairs before it.
    std::exception_ptr readFailure;
    try {
      more = readPairs(pairs, first, last, batchSize, batch);
    } catch (...) {
      readFailure = std::current_exception();
      more = false;
    }
    if (batchSize > 1 && batch.size() == batchSize)
      inferSideBySide(batch, simulationCount);
    else
      for (PendingPair& pair : batch) infer(*pair.mother, *pair.child, population, simulationCount);
    if (readFailure) std::rethrow_exception(readFailure);
  }
  progress.clear();
  if (pairs.getRecordsRead() == 0)
    std::cerr << "kinora: the pairs file " << pairsFile
              << " holds no \"mother-child:\" record; a pairs file, as makepairs writes it, is a "
                 "\"mother-child:\" line followed by the mother's and the child's individual lines, for each pair"
              << std::endl;
  std::cout << '\n' << std::flush;
  std::cout << "#mean sample size: " << sampleSizes.mean() << std::endl;
  writeSampleSizes();
  reportMissingSignificance();
}

bool Application::readPairs(PairRecordReader& pairs, int first, int last, size_t capacity,
                            std::vector<PendingPair>& batch) {
  std::unique_ptr<Individual> mother, child;
  while (batch.size() < capacity) {
    if (!pairs.nextInWindow(first, last, mother, child)) return false;
    checkPairLoci(*mother, "mother", pairs.getRecordIndex());
    checkPairLoci(*child, "child", pairs.getRecordIndex());
    mother->logify();
    child->logify();
    batch.emplace_back();
    batch.back().mother = std::move(mother);
    batch.back().child = std::move(child);
  }
  return true;
}

void Application::writeSampleSizes() {
  if (!options.writeSampleSizes) return;
  std::ofstream out(options.sampleSizeFile);
  if (!out) throw KESTO::fileError(KESTO::FileAction::Create, options.sampleSizeFile, errno);
  out << sampleSizes.getSum() << '\t' << sampleSizes.getCount() << '\n';
  out.close();
  if (!out) throw KESTO::fileError(KESTO::FileAction::Write, options.sampleSizeFile, errno);
}

void Application::reportMissingSignificance() {
  if (pairsWithoutSignificance == 0) return;
  std::cerr << "kinora: " << pairsWithoutSignificance
            << " pair(s) got NA as significance: no runner-up candidate, or no simulated population "
               "could be drawn for them"
            << std::endl;
}

void Application::infer(Individual& mother, Individual& child, Population& population, int simulationCount) {
  PairResult result;
  collectPairHits(mother, child, population, result);
  rankPairHits(result);
  result.significance = NOT_A_NUMBER;
  if (simulationCount != 0 && result.hits.size() >= 2)
    result.significance = computeSignificance(mother, child, population, simulationCount, result.margin, seedSource());
  reportPair(mother, child, population, simulationCount, result);
}

void Application::collectPairHits(Individual& mother, Individual& child, Population& population, PairResult& result) {
  result.hits.reserve(population.size());
  if (&population == &this->population)
    collectHitsShared(mother, child, result.hits);
  else
    collectHits(mother, child, population, result.hits);
  KESTO::Vector<float> scores;
  scores.reserve(result.hits.size());
  for (const Hit& hit : result.hits) scores.push_back(hit.score);
  result.logSum = KESTO::sumLogProbs(scores);
}

void Application::rankPairHits(PairResult& result) {
  sortHitsDescending(result.hits);
  if (!result.hits.empty() && static_cast<float>(result.hits[0].count) < 0) INTERNAL_ERROR("kinora");
  result.margin = result.hits.size() >= 2 ? result.hits[0].score - result.hits[1].score : NOT_A_NUMBER;
}

void Application::reportPair(Individual& mother, Individual& child, Population& population, int simulationCount,
                             const PairResult& result) {
  if (simulationCount != 0 && std::isnan(result.significance)) ++pairsWithoutSignificance;
  progress.clear();
  writeResultLine(mother, child, population, result);
  if (options.emitPosteriors && NUM_CONTENDERS > 0 && population.size() > 0) writePosteriorLines(population, result);
  ++pairsDone;
  showProgress(0, 0);
}

// Mother, child, best ID, posterior, count and margin; "NA" for each that
// does not exist (no ranked candidate, or no runner-up for the margin).
// With -n, the significance column follows.
void Application::writeResultLine(Individual& mother, Individual& child, Population& population,
                                  const PairResult& result) {
  std::cout << mother.getID() << '\t' << child.getID() << '\t';
  if (result.hits.empty()) {
    std::cout << NOT_AVAILABLE << '\t' << NOT_AVAILABLE << '\t' << NOT_AVAILABLE;
  } else {
    const Hit& best = result.hits[0];
    float posterior = KESTO::expNarrowed(best.score - result.logSum);
    std::cout << population[best.index]->getID() << '\t' << static_cast<double>(posterior) << '\t'
              << static_cast<double>(static_cast<float>(best.count));
  }
  std::cout << '\t' << NumberOrNA{result.margin};
  if (options.simulationCount != 0) std::cout << '\t' << NumberOrNA{result.significance};
  std::cout << std::endl;
}

void Application::writePosteriorLines(Population& population, const PairResult& result) {
  int n = population.size();
  for (int r = 0; r < NUM_CONTENDERS && r < n && r < static_cast<int>(result.hits.size()); ++r) {
    float difference = result.hits[r].score - result.logSum;
    std::cout << "\tposterior\t" << r << '\t' << std::exp(static_cast<double>(difference)) << '\t'
              << population[result.hits[r].index]->getID() << std::endl;
  }
}

bool Application::isUsableCandidate(const Individual& mother, const Individual& child, int motherIndex,
                                    const Individual& candidate, int candidateIndex) const {
  if (candidate.getID() == child.getID() || candidate.getID() == mother.getID()) return false;
  return eligible.allows(motherIndex, indexOfMember[candidateIndex]);
}

void Application::collectHits(Individual& mother, Individual& child, Population& population, KESTO::Vector<Hit>& hits) {
  if (population.size() > static_cast<int>(indexOfMember.size())) INTERNAL_ERROR("kinora");
  int motherIndex = lookupID(mother.getID());
  for (int i = 0; i < population.size(); ++i) {
    Individual& candidate = *population[i];
    if (!isUsableCandidate(mother, child, motherIndex, candidate, i)) continue;
    int count = 0;
    float score = scoreCandidate(mother, child, candidate, count);
    if (count < 0) INTERNAL_ERROR("kinora");
    if (!std::isfinite(score)) continue;
    hits.push_back(Hit{score, i, count});
  }
}

void Application::collectHitsShared(Individual& mother, Individual& child, KESTO::Vector<Hit>& hits) {
  int numLoci = mother.getGenotype().getNumLoci();
  if (child.getGenotype().getNumLoci() < numLoci || numLoci != scorer.getNumSites()) INTERNAL_ERROR("kinora");
  int motherIndex = lookupID(mother.getID());
  std::vector<int> candidates;
  for (int i = 0; i < population.size(); ++i)
    if (isUsableCandidate(mother, child, motherIndex, *population[i], i)) candidates.push_back(i);
  std::vector<float> scores(candidates.size());
  std::vector<int> lociUsed(candidates.size());
  if (!sharedScorer) sharedScorer.reset(new SharedValueScorer(scorer, getSiteValueCodes(), population));
  sharedScorer->scoreCandidates(mother.getGenotype().data(), child.getGenotype().data(), options.useMotherMissing,
                                candidates, scores.data(), lociUsed.data(), workers());
  for (size_t k = 0; k < candidates.size(); ++k) {
    sampleSizes.add(lociUsed[k]);
    if (!std::isfinite(scores[k])) continue;
    hits.push_back(Hit{scores[k], candidates[k], lociUsed[k]});
  }
}

void Application::showProgress(int replicatesDone, int replicates, int pairsRunning) {
  if (!progress.isEnabled()) return;
  double seconds = progress.elapsedSeconds();
  std::ostringstream text;
  text << "kinora: " << pairsDone << " pair(s) done";
  if (pairsDone > 0 && seconds > 0)
    text << ", " << std::setprecision(3) << static_cast<double>(pairsDone) / seconds << " pairs/s";
  if (replicates > 0 && pairsRunning > 1)
    text << "; pairs " << pairsDone + 1 << "-" << pairsDone + pairsRunning << ": " << replicatesDone << " of "
         << replicates << " replicates";
  else if (replicates > 0)
    text << "; pair " << pairsDone + 1 << ": " << replicatesDone << " of " << replicates << " replicates";
  progress.show(text.str());
}

KESTO::WorkerPool& Application::workers() {
  if (!workerPool)
    workerPool.reset(new KESTO::WorkerPool(options.threads > 0 ? options.threads : KESTO::availableCores()));
  return *workerPool;
}

const SiteValueCodes& Application::getSiteValueCodes() {
  if (!siteValueCodes) siteValueCodes.reset(new SiteValueCodes(population, scorer.getNumSites(), workers()));
  return *siteValueCodes;
}

float Application::computeJoint(Individual& mother, Individual& child, Individual& father, int& lociUsed) {
  lociUsed = 0;
  if (!areEligibleMates(mother.getID(), father.getID())) return static_cast<float>(KESTO::NEGATIVE_INFINITY);
  return scoreCandidate(mother, child, father, lociUsed);
}

float Application::scoreCandidate(Individual& mother, Individual& child, Individual& candidate, int& lociUsed) {
  int numLoci = mother.getGenotype().getNumLoci();
  if (child.getGenotype().getNumLoci() < numLoci || candidate.getGenotype().getNumLoci() < numLoci ||
      scorer.getNumSites() < numLoci)
    INTERNAL_ERROR("kinora");
  float score = scorer.score(mother.getGenotype().data(), child.getGenotype().data(), candidate.getGenotype().data(),
                             numLoci, options.useMotherMissing, lociUsed);
  sampleSizes.add(lociUsed);
  return score;
}

float Application::getBackgroundFreq(Allele genotype, int site) {
  if (genotype < HOM_REF || genotype > HOM_ALT) INTERNAL_ERROR("kinora");
  float freqs[3];
  JointScorer::backgroundFreqs(refFreqs[site], freqs);
  return freqs[genotype];
}

void Application::inferBothParents(const KESTO::String& filename, KinReader& reader) {
  std::ifstream in;
  KESTO::openInput(in, filename);
  BothParentsInference::Settings settings;
  settings.useMissingParent = options.useMotherMissing;
  settings.posteriorLines = options.emitPosteriors ? NUM_CONTENDERS : 0;
  BothParentsInference inference(population, scorer, getSiteValueCodes(), candidateParentPairs(), workers(), settings,
                                 std::cout);
  inference.inferChildren(in, reader, options.first, options.last, sampleSizes);
  KESTO::checkRead(in, filename);
  std::cout << "#mean sample size: " << sampleSizes.mean() << std::endl;
  writeSampleSizes();
}

// A list names its pairs by ID, so a member is looked up as its ID is.
CandidatePairs Application::candidateParentPairs() const {
  if (!eligible.hasList()) return CandidatePairs(population.size(), [](int, int) { return true; });
  return CandidatePairs(population.size(),
                        [this](int i, int j) { return eligible.allows(indexOfMember[i], indexOfMember[j]); });
}

void Application::outputSimilarityScore(const KESTO::String&, KinReader&) {
  KESTO::WorkerPool& pool = workers();
  SimilarityScorer similarity(population, &pool);
  int n = population.size();
  // Row a needs (a, b) for b < a, which earlier rows computed as (b, a):
  // keep each row from its diagonal on.
  std::vector<size_t> rowStart(n);
  size_t cells = 0;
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
      similarity.scoreRow(a, a, &upper[rowStart[a]]);
    });
    pool.forEach(rows, [&](int r) {
      int a = blockStart + r;
      std::ostringstream row;
      for (int b = 0; b < n; ++b) {
        float score = b < a ? upper[rowStart[b] + (a - b)] : upper[rowStart[a] + (b - a)];
        row << static_cast<double>(score) << '\t';
      }
      row << '\n';
      text[r] = row.str();
    });
    for (int r = 0; r < rows; ++r) std::cout << text[r] << std::flush;
  }
}

float Application::computeSScore(Individual& a, Individual& b) {
  int numLoci = a.getGenotype().getNumLoci();
  if (b.getGenotype().getNumLoci() < numLoci) INTERNAL_ERROR("kinora");
  std::vector<float> linearA(3 * static_cast<size_t>(numLoci));
  std::vector<float> linearB(3 * static_cast<size_t>(numLoci));
  SimilarityScorer::toLinear(a.getGenotype().data(), numLoci, linearA.data());
  SimilarityScorer::toLinear(b.getGenotype().data(), numLoci, linearB.data());
  return SimilarityScorer::similarity(linearA.data(), linearB.data(), numLoci);
}
