// Loads a population file with KinReader and reports the text throughput and
// the peak memory per individual-site, next to a plain line-by-line read of
// the same file as the reference. Throughput is given per second of the
// process's own CPU time (user + system), which stays meaningful on a busy
// machine, and per second of wall-clock time.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "popfile/KinReader.h"

namespace {

struct rusage usage() {
  struct rusage now;
  getrusage(RUSAGE_SELF, &now);
  return now;
}

double cpuSeconds(const struct rusage& at) {
  return at.ru_utime.tv_sec + at.ru_utime.tv_usec / 1e6 + at.ru_stime.tv_sec + at.ru_stime.tv_usec / 1e6;
}

/** CPU and wall-clock seconds of one task. */
class Stopwatch {
public:
  Stopwatch() : wallStart(std::chrono::steady_clock::now()), cpuStart(cpuSeconds(usage())) {}
  double cpu() const { return cpuSeconds(usage()) - cpuStart; }
  double wall() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(); }

private:
  std::chrono::steady_clock::time_point wallStart;
  double cpuStart;
};

void report(const char* what, double megabytes, const Stopwatch& watch) {
  const double cpu = watch.cpu();
  const double wall = watch.wall();
  std::printf("%-24s %6.2f s CPU, %6.0f MB/s per CPU second; %6.2f s wall, %6.0f MB/s\n", what, cpu, megabytes / cpu,
              wall, megabytes / wall);
}

/** Reads every line and nothing more; it also brings the file into the page cache. */
double readLinesOnly(const char* path) {
  std::ifstream in(path);
  std::string line;
  size_t bytes = 0;
  while (std::getline(in, line)) {
    bytes += line.size() + 1;
  }
  return bytes / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: bench_popfile <population.kin> [threads]\n");
    return 255;
  }
  const int threads = argc == 3 ? std::atoi(argv[2]) : 1;
  try {
    readLinesOnly(argv[1]);  // warms the page cache
    const Stopwatch linesWatch;
    const double megabytes = readLinesOnly(argv[1]);
    report("lines only (reference):", megabytes, linesWatch);
    const long baselineKiB = usage().ru_maxrss;

    KinReader reader;
    reader.setThreads(threads);
    const Stopwatch loadWatch;
    Population* population = reader.loadPopulation(KESTO::String(argv[1]));
    report(threads == 1 ? "KinReader load:" : "KinReader load, threads:", megabytes, loadWatch);

    const double individualSites =
        static_cast<double>(population->size()) * (population->size() > 0 ? population->getNumLoci() : 0);
    const double peakBytes = usage().ru_maxrss * 1024.0;
    std::printf("file: %.1f MB, %d individuals x %zu sites (aim: >= 150 MB/s)\n", megabytes, population->size(),
                reader.getPositions().size());
    std::printf(
        "peak memory: %.1f MB (%.1f MB before loading), %.2f bytes per individual-site "
        "(aim: <= %.1f)\n",
        peakBytes / 1e6, baselineKiB * 1024.0 / 1e6, peakBytes / individualSites, 1.3 * 16);
    return 0;
  } catch (const KESTO::String& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 255;
  }
}
