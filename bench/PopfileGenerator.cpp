// Writes a population file shaped like the converter's output: a loci line,
// then one line per individual with "p0,p1,p2,depth" per-mille fields (and
// some "Z"). The same arguments always give the same file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

/** xorshift64*: small and deterministic on every platform. */
class Draws {
public:
  // The low bit is forced on so the state is never zero; a xorshift state of zero stays zero
  // forever.
  explicit Draws(uint64_t seed) : state(seed | 1) {}
  uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
  }
  // Takes the high 32 bits modulo n, so below(3) yields 0, 1 or 2; n must not be zero.
  unsigned below(unsigned n) { return static_cast<unsigned>((next() >> 32) % n); }

private:
  uint64_t state;
};

void appendNumber(std::string& text, long value) {
  char digits[24];
  text.append(digits, static_cast<size_t>(std::snprintf(digits, sizeof digits, "%ld", value)));
}

void appendDecimal(std::string& text, double value) {
  char digits[32];
  text.append(digits, static_cast<size_t>(std::snprintf(digits, sizeof digits, "%g", value)));
}

std::string lociLine(int numSites, Draws& draws) {
  std::string line = "loci:\t";
  // The sites fall into at most ten chromosomes. With 200000 sites each chromosome has 20001
  // sites, and the tenth has 19991.
  const int sitesPerChromosome = numSites / 10 + 1;
  long position = 0;
  for (int site = 0; site < numSites; ++site) {
    if (site % sitesPerChromosome == 0) {
      position = 0;
    }
    // Each step is 50 to 5049, so positions strictly increase within a chromosome.
    position += 50 + draws.below(5000);
    appendNumber(line, site / sitesPerChromosome + 1);
    line += ':';
    appendNumber(line, position);
    line += ":A:G:";
    // The first decimal is 0.001 to 0.999, the second 1 to 9000.9.
    appendDecimal(line, (1 + draws.below(999)) / 1000.0);
    line += ':';
    appendDecimal(line, (10 + draws.below(90000)) / 10.0);
    line += '\t';
  }
  line += '\n';
  return line;
}

void appendLocus(std::string& line, Draws& draws) {
  // About one locus in twenty is written as the missing marker "Z".
  if (draws.below(20) == 0) {
    line += "Z\t";
    return;
  }
  // most loci favour one genotype strongly, as low-coverage calls do
  const unsigned favoured = draws.below(3);
  unsigned shares[3];
  shares[favoured] = 500 + draws.below(501);
  // other always differs from favoured, and 3 - favoured - other is the remaining index because
  // the three indices sum to 3.
  const unsigned other = (favoured + 1 + draws.below(2)) % 3;
  shares[other] = draws.below(1001 - shares[favoured]);
  // The three shares always sum to 1000: a favoured 700 and other 120 (drawn below 301) leave 180
  // for the third.
  shares[3 - favoured - other] = 1000 - shares[favoured] - shares[other];
  for (unsigned share : shares) {
    appendNumber(line, share);
    line += ',';
  }
  // The fourth field is a depth from 0 to 11.
  appendNumber(line, draws.below(12));
  line += '\t';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: popfile_generate <out.kin> [individuals=200] [sites=200000]\n");
    return 255;
  }
  // atoi turns a non-numeric argument into 0, giving a file with no individuals or no sites.
  const int numIndividuals = argc > 2 ? std::atoi(argv[2]) : 200;
  const int numSites = argc > 3 ? std::atoi(argv[3]) : 200000;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 255;
  }
  // One fixed-seed generator feeds the loci line and then every individual in order, so changing
  // the site count changes every line after it.
  Draws draws(20240611);
  std::string line = lociLine(numSites, draws);
  std::fwrite(line.data(), 1, line.size(), out);
  for (int i = 0; i < numIndividuals; ++i) {
    line = "individual sample";
    appendNumber(line, i);
    line += '\t';
    for (int site = 0; site < numSites; ++site) {
      appendLocus(line, draws);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 255;
  }
  return 0;
}
