// The figures of the README's "Speed" section, each next to its reference
// timed in the same run on the same data:
// - father scoring of one mother-child pair against every other individual,
//   net of loading, per candidate-site: the straightforward evaluation (two
//   logarithms per term, a transmission table per candidate), the direct
//   kernel, and the shared-value scoring with 1 and with N threads; every
//   score must have the same bits as the direct kernel's.
// - significance replicates (-n) of that pair: the gamma draws alone, then
//   whole replicates (draws, conversion, scoring, ranking) with 1 and N threads;
// - kinora's start-up (loading the file, converting to logarithms) and the
//   similarity matrix (-s, written to a null stream), with 1 and N threads;
// - significance replicates of several pairs (individuals 2p and 2p + 1 as
//   mother and child) through kinora's pairs driver, with 1 thread and with
//   N, where as many pairs as threads run side by side: seconds per
//   replicate, net of the run without -n, next to their gamma draws alone.
// Times are wall-clock seconds; BENCH_CPU_TIME=1 gives process CPU seconds.
//   usage: bench_speed <population file> [threads] [mother index] [child index]
#include <gsl/gsl_rng.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "KESTO/SumLogProbs.h"
#include "KESTO/WorkerPool.h"
#include "kinora/run/Application.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/father/ReplicatePipeline.h"
#include "kinora/scoring/SharedValueScorer.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "model/Population.h"
#include "model/TransmissionTable.h"
#include "popfile/KinReader.h"

namespace {

double now() {
  if (std::getenv("BENCH_CPU_TIME")) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool sameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

/** The score evaluated term by term from its formula: a table per call, two logarithms per term. */
float straightforwardScore(const Locus* m, const Locus* c, const Locus* f, int numSites,
                           const KESTO::Vector<float>& refFreqs) {
  TransmissionTable table;
  float total = 0.0f;
  int used = 0;
  KESTO::Vector<float> terms(27);
  for (int j = 0; j < numSites; ++j) {
    if (f[j].isMissing() || c[j].isMissing() || m[j].isMissing()) continue;
    ++used;
    float freqs[3];
    JointScorer::backgroundFreqs(refFreqs[j], freqs);
    int t = 0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        for (int k = 0; k < 3; ++k) {
          double s = static_cast<double>((m[j][a] + f[j][b]) + c[j][k]);
          s = s + std::log(static_cast<double>(table.lookup(a, b, k)) + 0.01);
          s = s - std::log(static_cast<double>(freqs[k]) + 0.01);
          float term = static_cast<float>(s);
          terms[t++] = std::isnan(term) ? -INFINITY : term;
        }
    total = total + KESTO::sumLogProbs(terms);
  }
  return total / static_cast<float>(used);
}

struct Data {
  KinReader reader;
  Population population;
  std::vector<std::unique_ptr<Individual>> owned;
  JointScorer scorer;
  int numSites = 0;
};

/** Mean linear entries of the candidates and the concentration scale, as the significance column estimates them. */
float estimate(const Data& data, const Locus* mother, const Locus* child, const std::vector<int>& candidates,
               Individual& average) {
  average.getGenotype().resize(data.numSites);
  std::vector<int> counts(data.numSites, 0);
  for (int j = 0; j < data.numSites; ++j) average.getGenotype()[j].setAllTo(0.0f);
  float sx = 0, sxx = 0, sdx = 0, sdxx = 0, n = 0;
  for (int i : candidates) {
    const Individual& candidate = *data.population[i];
    for (int j = 0; j < data.numSites; ++j) {
      const Locus& locus = candidate.getGenotype()[j];
      if (!JointScorer::isUsableSite(mother[j], child[j], locus, false)) continue;
      float q[3];
      for (int k = 0; k < 3; ++k) {
        q[k] = static_cast<float>(std::exp(static_cast<double>(locus[k])));
        average.getGenotype()[j][k] += q[k];
      }
      ++counts[j];
      float x = q[0], d = static_cast<float>(candidate.getDepth()[j]);
      sx += x;
      sxx += x * x;
      n += 1;
      sdx += d * x;
      sdxx += (d * x) * x;
    }
  }
  for (int j = 0; j < data.numSites; ++j)
    for (int k = 0; k < 3 && counts[j] > 0; ++k) average.getGenotype()[j][k] /= static_cast<float>(counts[j]);
  return (sx - sxx) / (sdxx - (sdx * sx) / n);
}

void fail(const char* message) {
  std::fprintf(stderr, "bench_speed: %s\n", message);
  std::exit(1);
}

/** Seconds of kinora's pairs driver on pairsFile with threads and -n replicates, its output thrown away. */
double timePairsDriver(const char* populationFile, const std::string& pairsFile, int threads, int replicates) {
  Application app;
  RunOptions options;
  options.threads = threads;
  app.setOptions(options);
  KinReader reader;
  app.startUp(populationFile, reader, false, "");
  std::ofstream nowhere;  // never opened: every write fails silently
  std::streambuf* console = std::cout.rdbuf(nowhere.rdbuf());
  double start = now();
  app.inferFather(pairsFile.c_str(), reader, 0, 2147483647, replicates);
  double seconds = now() - start;
  std::cout.rdbuf(console);
  return seconds;
}

/** Writes a pairs file of the first 2 * numPairs individuals of the population file. @return its name */
std::string writePairsFile(const char* populationFile, int numPairs) {
  char name[] = "/tmp/bench_speed_pairsXXXXXX";
  int descriptor = mkstemp(name);
  if (descriptor < 0) fail("can't create a pairs file in /tmp");
  close(descriptor);
  std::ifstream in(populationFile);
  std::ofstream out(name);
  std::string line;
  int individuals = 0;
  while (individuals < 2 * numPairs && std::getline(in, line)) {
    if (line.compare(0, 11, "individual ") != 0) continue;
    if (individuals % 2 == 0) out << "mother-child:\n";
    out << line << '\n';
    ++individuals;
  }
  if (individuals < 2 * numPairs || !out.flush()) fail("can't write the pairs file");
  return name;
}

/** Several pairs' replicates with 1 and N threads, next to their gamma draws alone. */
void benchManyPairs(const char* populationFile, const Data& data, int threads) {
  const int numPairs = 2 * threads;
  const int replicates = 2;
  if (data.population.size() < 2 * numPairs + 2) return;
  // The draws of one replicate of each pair, as the pairs driver makes them.
  gsl_rng* generator = gsl_rng_alloc(gsl_rng_mt19937);
  std::vector<float> drawn(3 * static_cast<size_t>(data.numSites));
  double drawSeconds = 0;
  for (int p = 0; p < numPairs; ++p) {
    const Locus* mother = data.population[2 * p]->getGenotype().data();
    const Locus* child = data.population[2 * p + 1]->getGenotype().data();
    std::vector<int> candidates;
    for (int i = 0; i < data.population.size(); ++i)
      if (i != 2 * p && i != 2 * p + 1) candidates.push_back(i);
    Individual average;
    float scale = estimate(data, mother, child, candidates, average);
    if (!std::isfinite(scale) || !(scale > 0.0f)) {
      std::printf("\nseveral pairs: pair %d is not drawable (scale %g); skipped\n", p, static_cast<double>(scale));
      gsl_rng_free(generator);
      return;
    }
    double start = now();
    for (int i : candidates)
      ReplicatePipeline::drawLoci(mother, child, *data.population[i], average, data.numSites, false, scale, generator,
                                  drawn.data());
    drawSeconds += now() - start;
  }
  gsl_rng_free(generator);
  drawSeconds /= numPairs;

  std::string pairsFile = writePairsFile(populationFile, numPairs);
  char title[80];
  std::snprintf(title, sizeof title, "significance replicate (-n), %d pairs", numPairs);
  std::printf("\n%-44s %12s %10s\n", title, "s/replicate", "x draws");
  std::printf("%-44s %12.3f %10.2f\n", "gamma draws alone (1 thread)", drawSeconds, 1.0);
  for (int t : {1, threads}) {
    double base = timePairsDriver(populationFile, pairsFile, t, 0);
    double seconds = (timePairsDriver(populationFile, pairsFile, t, replicates) - base) / (numPairs * replicates);
    char label[80];
    std::snprintf(label, sizeof label, "pairs driver, -n (%d thread%s)", t, t == 1 ? "" : "s");
    std::printf("%-44s %12.3f %10.2f\n", label, seconds, seconds / drawSeconds);
    if (t == threads) break;
  }
  std::remove(pairsFile.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) fail("usage: bench_speed <population file> [threads] [mother index] [child index]");
  int threads = argc > 2 ? std::atoi(argv[2]) : KESTO::availableCores();
  int motherIndex = argc > 3 ? std::atoi(argv[3]) : 0;
  int childIndex = argc > 4 ? std::atoi(argv[4]) : 1;

  Data data;
  double start = now();
  {
    std::ifstream in(argv[1]);
    if (!in) fail("can't open the population file");
    data.reader.loadPopulation(in, data.population);
  }
  for (int i = 0; i < data.population.size(); ++i) data.owned.emplace_back(data.population[i]);
  double loadSeconds = now() - start;
  data.population.logify();
  data.numSites = static_cast<int>(data.reader.getRefFreqs().size());
  data.scorer.setRefFreqs(data.reader.getRefFreqs());
  int n = data.population.size();
  if (motherIndex >= n || childIndex >= n) fail("mother or child index outside the population");
  std::printf("population: %d individuals x %d sites (loaded in %.2f s)\n", n, data.numSites, loadSeconds);

  const Locus* mother = data.population[motherIndex]->getGenotype().data();
  const Locus* child = data.population[childIndex]->getGenotype().data();
  std::vector<int> candidates;
  for (int i = 0; i < n; ++i)
    if (i != motherIndex && i != childIndex) candidates.push_back(i);
  int numCandidates = static_cast<int>(candidates.size());
  double candidateSites = static_cast<double>(numCandidates) * data.numSites;

  // Direct kernel: every candidate, the reference bits.
  std::vector<float> direct(numCandidates);
  std::vector<int> directUsed(numCandidates);
  start = now();
  for (int k = 0; k < numCandidates; ++k)
    direct[k] = data.scorer.score(mother, child, data.population[candidates[k]]->getGenotype().data(), data.numSites,
                                  false, directUsed[k]);
  double directSeconds = now() - start;

  // Straightforward evaluation: a few candidates are enough for its rate.
  int sampled = numCandidates < 8 ? numCandidates : 8;
  start = now();
  for (int k = 0; k < sampled; ++k) {
    float score = straightforwardScore(mother, child, data.population[candidates[k]]->getGenotype().data(),
                                       data.numSites, data.reader.getRefFreqs());
    if (!sameBits(score, direct[k])) fail("the straightforward score differs from the direct kernel's");
  }
  double straightforwardNs = (now() - start) * 1e9 / (static_cast<double>(sampled) * data.numSites);

  std::printf("%-44s %12s %10s\n", "father scoring, one pair", "ns/cand-site", "speed-up");
  std::printf("%-44s %12.2f %10.2f\n", "straightforward evaluation (1 thread)", straightforwardNs, 1.0);
  double directNs = directSeconds * 1e9 / candidateSites;
  std::printf("%-44s %12.2f %10.2f\n", "direct kernel (1 thread)", directNs, straightforwardNs / directNs);

  for (int t : {1, threads}) {
    KESTO::WorkerPool pool(t);
    start = now();
    SiteValueCodes codes(data.population, data.numSites, pool);
    double codeSeconds = now() - start;
    SharedValueScorer shared(data.scorer, codes, data.population);
    std::vector<float> scores(numCandidates);
    std::vector<int> used(numCandidates);
    start = now();
    shared.scoreCandidates(mother, child, false, candidates, scores.data(), used.data(), pool);
    double seconds = now() - start;
    for (int k = 0; k < numCandidates; ++k)
      if (!sameBits(scores[k], direct[k]) || used[k] != directUsed[k]) fail("a shared-value score differs");
    double ns = seconds * 1e9 / candidateSites;
    char label[80];
    std::snprintf(label, sizeof label, "shared values (%d thread%s)", t, t == 1 ? "" : "s");
    std::printf("%-44s %12.2f %10.2f\n", label, ns, straightforwardNs / ns);
    std::snprintf(label, sizeof label, "  coding the values at start-up (%d thr.)", t);
    std::printf("%-44s %12.2f s, %.1f values per site\n", label, codeSeconds,
                static_cast<double>(codes.getTotalValues()) / data.numSites);
    if (t == threads) break;
  }

  // Significance replicates: the gamma draws alone, then whole replicates.
  Individual average;
  float scale = estimate(data, mother, child, candidates, average);
  // kinora gives such a pair NA without drawing (the single-precision sums
  // of the estimate lose their meaning over very many candidate-sites).
  if (!std::isfinite(scale) || !(scale > 0.0f)) {
    std::printf("\nsignificance replicate (-n): not drawable for this pair (scale %g); the rest is skipped\n",
                static_cast<double>(scale));
    return 0;
  }
  const int replicates = 4;
  gsl_rng* generator = gsl_rng_alloc(gsl_rng_mt19937);
  std::vector<float> drawn(3 * static_cast<size_t>(data.numSites));
  start = now();
  for (int r = 0; r < replicates; ++r)
    for (int i : candidates)
      ReplicatePipeline::drawLoci(mother, child, *data.population[i], average, data.numSites, false, scale, generator,
                                  drawn.data());
  double drawSeconds = (now() - start) / replicates;
  std::printf("\n%-44s %12s %10s\n", "significance replicate (-n), one pair", "s/replicate", "x draws");
  std::printf("%-44s %12.3f %10.2f\n", "gamma draws alone (1 thread)", drawSeconds, 1.0);
  for (int t : {1, threads}) {
    KESTO::WorkerPool pool(t);
    ReplicatePipeline pipeline(data.scorer, data.population, candidates, mother, child, data.numSites, false, average,
                               scale);
    float sink = 0;
    start = now();
    pipeline.run(replicates, generator, pool, [&](int, const ReplicatePipeline::Result& result) {
      for (float score : result.scores) sink += score;
    });
    double seconds = (now() - start) / replicates;
    char label[80];
    std::snprintf(label, sizeof label, "whole replicate (%d thread%s)", t, t == 1 ? "" : "s");
    std::printf("%-44s %12.3f %10.2f\n", label, seconds, seconds / drawSeconds);
    if (t == threads) break;
  }
  gsl_rng_free(generator);

  // Start-up and the similarity matrix through the program itself.
  std::printf("\n%-44s %12s %10s\n", "whole population, through kinora", "seconds", "speed-up");
  double startUpOne = 0, similarityOne = 0;
  std::ofstream nowhere;  // never opened: every write fails silently
  for (int t : {1, threads}) {
    Application app;
    RunOptions options;
    options.threads = t;
    app.setOptions(options);
    KinReader reader;
    start = now();
    app.startUp(argv[1], reader, false, "");
    double startUpSeconds = now() - start;
    std::streambuf* console = std::cout.rdbuf(nowhere.rdbuf());
    start = now();
    app.outputSimilarityScore("", reader);
    double similaritySeconds = now() - start;
    std::cout.rdbuf(console);
    if (t == 1) {
      startUpOne = startUpSeconds;
      similarityOne = similaritySeconds;
    }
    char label[80];
    std::snprintf(label, sizeof label, "start-up: load, logarithms (%d thread%s)", t, t == 1 ? "" : "s");
    std::printf("%-44s %12.3f %10.2f\n", label, startUpSeconds, startUpOne / startUpSeconds);
    std::snprintf(label, sizeof label, "similarity matrix -s (%d thread%s)", t, t == 1 ? "" : "s");
    std::printf("%-44s %12.3f %10.2f\n", label, similaritySeconds, similarityOne / similaritySeconds);
    if (t == threads) break;
  }
  benchManyPairs(argv[1], data, threads);
  return 0;
}
