#include "kinora/run/RunContext.h"

#include <cerrno>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "KESTO/FileError.h"
#include "KESTO/InternalError.h"

namespace {

/** The reference-allele frequency of a site without AF (its AF is written as 1). */
const float MISSING_AF_REF_FREQ = 0.0f;
const char* const FIELD_SEPARATORS = " \t\n\r";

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

RunContext::RunContext(const RunOptions& options) : options(options) {}

RunContext::~RunContext() {}

void RunContext::startUp(const KESTO::String& populationFile, KinReader& reader, bool useEligibilityList,
                         const KESTO::String& eligibilityFile, bool keepLinear) {
  std::ifstream in;
  KESTO::openInput(in, populationFile);
  reader.setThreads(workers().size());
  reader.loadPopulation(in, population, populationFile);
  KESTO::checkRead(in, populationFile);
  in.close();

  refFreqs = reader.getRefFreqs();
  replaceUnusableFrequencies(populationFile);
  checkPopulationNotEmpty(populationFile);
  checkPopulationLoci(populationFile);
  scorer.setRefFreqs(refFreqs);
  if (!keepLinear) workers().forEach(population.size(), [this](int i) { population[i]->logify(); });
  mapNames();
  if (useEligibilityList) loadEligibleMates(eligibilityFile);
}

// A frequency outside [0, 1] (nan and inf are legal VCF floats) would make
// every candidate with data at its site unusable; such a site is scored as
// one without AF, which genoprep writes as the alternate-allele frequency 1.
void RunContext::replaceUnusableFrequencies(const KESTO::String& populationFile) {
  long long unusable = 0;
  for (size_t j = 0; j < refFreqs.size(); ++j) {
    float refFreq = refFreqs[j];
    if (std::isfinite(refFreq) && refFreq >= 0.0f && refFreq <= 1.0f) continue;
    refFreqs[j] = MISSING_AF_REF_FREQ;
    ++unusable;
  }
  if (unusable == 0) return;
  std::cerr << "kinora: " << unusable << " site(s) of the loci line of " << populationFile
            << " have a frequency that is not a number from 0 to 1 (nan, inf, below 0 or above 1); they are "
               "scored as sites without AF (frequency 1)"
            << std::endl;
}

// With no individual no mode can give a result; a VCF given in the
// population file's place is the usual reason.
void RunContext::checkPopulationNotEmpty(const KESTO::String& populationFile) {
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
void RunContext::checkPopulationLoci(const KESTO::String& populationFile) {
  int numSites = static_cast<int>(refFreqs.size());
  for (int i = 0; i < population.size(); ++i) {
    Individual& individual = *population[i];
    int numLoci = individual.getGenotype().getNumLoci();
    if (numLoci != numSites)
      throw KESTO::String("Population file ") + populationFile + ": individual " + individual.getID() + " has " +
          numLoci + " loci, but the loci line lists " + numSites + " sites";
  }
}

void RunContext::checkPairLoci(const Individual& individual, const char* role, long long recordIndex) const {
  int numLoci = individual.getGenotype().getNumLoci();
  int numSites = static_cast<int>(refFreqs.size());
  if (numLoci != numSites)
    throw KESTO::String("Pair record ") + static_cast<long>(recordIndex) + ": " + role + " " + individual.getID() +
        " has " + numLoci + " loci, but the population has " + numSites;
}

void RunContext::mapNames() {
  nameToIndex.clear();
  nameToIndex.reserve(static_cast<size_t>(population.size()));
  for (int i = 0; i < population.size(); ++i) nameToIndex[population[i]->getID()] = i;
  indexOfMember.resize(population.size());
  for (int i = 0; i < population.size(); ++i) indexOfMember[i] = lookupID(population[i]->getID());
}

int RunContext::lookupID(const KESTO::String& id) {
  auto found = nameToIndex.find(id);
  return found == nameToIndex.end() ? -1 : found->second;
}

bool RunContext::areEligibleMates(const KESTO::String& first, const KESTO::String& second) {
  return eligible.allows(lookupID(first), lookupID(second));
}

void RunContext::loadEligibleMates(const KESTO::String& fileName) {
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

// A copy of the population lists its members in the same order, so member i
// is looked up under the loaded member i's ID.
std::vector<int> RunContext::usableCandidates(const Individual& mother, const Individual& child,
                                              const Population& population) {
  if (population.size() > static_cast<int>(indexOfMember.size())) INTERNAL_ERROR("kinora");
  int motherIndex = lookupID(mother.getID());
  std::vector<int> candidates;
  for (int i = 0; i < population.size(); ++i) {
    const KESTO::String& id = population[i]->getID();
    if (id == child.getID() || id == mother.getID()) continue;
    if (eligible.allows(motherIndex, indexOfMember[i])) candidates.push_back(i);
  }
  return candidates;
}

// A list names its pairs by ID, so a member is looked up as its ID is.
CandidatePairs RunContext::candidateParentPairs() const {
  if (!eligible.hasList())
    return CandidatePairs(
        population.size(), [](int, int) { return true; }, true);
  return CandidatePairs(population.size(),
                        [this](int i, int j) { return eligible.allows(indexOfMember[i], indexOfMember[j]); });
}

void RunContext::writeRunEnd(std::ostream& out, bool blankLine) {
  if (blankLine) out << '\n' << std::flush;
  out << "#mean sample size: " << sampleSizes.mean() << std::endl;
  writeSampleSizes();
}

void RunContext::writeSampleSizes() {
  if (!options.writeSampleSizes) return;
  std::ofstream out(options.sampleSizeFile);
  if (!out) throw KESTO::fileError(KESTO::FileAction::Create, options.sampleSizeFile, errno);
  out << sampleSizes.getSum() << '\t' << sampleSizes.getCount() << '\n';
  out.close();
  if (!out) throw KESTO::fileError(KESTO::FileAction::Write, options.sampleSizeFile, errno);
}

KESTO::WorkerPool& RunContext::workers() {
  if (!workerPool)
    workerPool.reset(new KESTO::WorkerPool(options.threads > 0 ? options.threads : KESTO::availableCores()));
  return *workerPool;
}

const SiteValueCodes& RunContext::getSiteValueCodes() {
  if (!siteValueCodes) siteValueCodes.reset(new SiteValueCodes(population, scorer.getNumSites(), workers()));
  return *siteValueCodes;
}
