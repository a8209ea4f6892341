// Writes a synthetic VCF for the genoprep benchmark: biallelic sites with
// GT:PL:DP sample columns and an AF in INFO, as a variant caller writes them.
//   genoprep_vcfgen <samples> <records> <out.vcf> [seed]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A 64-bit xorshift generator: each call to next() applies three shift-and-xor steps to the state
// and returns the new state, so the sequence depends only on the seed.
class XorShift {
public:
  // A zero state would stay zero under every shift and xor, so a seed of 0 is replaced by a fixed
  // nonzero state.
  explicit XorShift(uint64_t seed) : state(seed ? seed : 88172645463325252ULL) {}
  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  // Takes the remainder, giving a value from 0 to n - 1; n must not be 0.
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }

private:
  uint64_t state;
};

// Writes the decimal digits least significant first into the buffer, then appends them in reverse.
// For 407 the buffer holds '7', '0', '4' and "407" is appended. The do-while makes 0 come out as
// "0". Sixteen characters hold the ten digits of any 32-bit unsigned.
void appendInt(std::string& out, unsigned value) {
  char digits[16];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out += digits[--count];
}

const char BASES[] = "ACGT";
const char* const GENOTYPES[] = {"0/0", "0/1", "1/1"};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: genoprep_vcfgen <samples> <records> <out.vcf> [seed]\n");
    return 1;
  }
  int samples = std::atoi(argv[1]);
  long records = std::atol(argv[2]);
  std::FILE* out = std::fopen(argv[3], "w");
  if (!out) {
    std::fprintf(stderr, "cannot create %s\n", argv[3]);
    return 1;
  }
  // The optional fourth argument is the seed, so the same seed rewrites the same file; without it
  // the seed is 1.
  XorShift random(argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1);

  std::string line = "##fileformat=VCFv4.2\n##contig=<ID=chr1>\n##contig=<ID=chr2>\n";
  line += "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Total depth\">\n";
  line += "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n";
  line += "##INFO=<ID=MQ,Number=1,Type=Integer,Description=\"Mapping quality\">\n";
  line += "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n";
  line += "##FORMAT=<ID=PL,Number=G,Type=Integer,Description=\"Phred-scaled genotype likelihoods\">\n";
  line += "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Read depth\">\n";
  line += "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
  for (int s = 0; s < samples; ++s) {
    line += "\tS";
    appendInt(line, static_cast<unsigned>(s + 1));
  }
  line += '\n';
  std::fputs(line.c_str(), out);

  // Each record advances the position by 1 to 200, so positions strictly increase within a
  // chromosome and restart from 0 when the second chromosome begins.
  unsigned position = 0;
  for (long r = 0; r < records; ++r) {
    // The first records / 2 records go to chr1 and the rest to chr2. With 5 records, records 0 and
    // 1 are on chr1 and records 2 to 4 are on chr2.
    const char* chromosome = r < records / 2 ? "chr1" : "chr2";
    if (r == records / 2) position = 0;
    position += 1 + random.below(200);
    unsigned ref = random.below(4);
    // Adding 1 to 3 modulo 4 means the alternative base never equals the reference. For ref 3 (T)
    // and a draw of 0, alt is 0 (A).
    unsigned alt = (ref + 1 + random.below(3)) % 4;
    unsigned afPerMille = 1 + random.below(999);
    line.clear();
    line += chromosome;
    line += '\t';
    appendInt(line, position);
    line += "\t.\t";
    line += BASES[ref];
    line += '\t';
    line += BASES[alt];
    line += '\t';
    appendInt(line, 10 + random.below(5000));
    line += ".5\tPASS\tDP=";
    appendInt(line, 100 + random.below(2000));
    line += ";AF=0.";
    // Pads the per-mille value to three digits so AF reads 0.xxx: 7 gives "0.007" and 45 gives
    // "0.045".
    if (afPerMille < 100) line += '0';
    if (afPerMille < 10) line += '0';
    appendInt(line, afPerMille);
    line += ";MQ=60\tGT:PL:DP";
    for (int s = 0; s < samples; ++s) {
      unsigned depth = random.below(16);
      line += '\t';
      // A depth of 0 writes a missing genotype and missing likelihoods, with DP still given as 0.
      if (depth == 0) {
        line += "./.:.:0";
        continue;
      }
      unsigned genotype = random.below(3);
      line += GENOTYPES[genotype];
      line += ':';
      for (unsigned k = 0; k < 3; ++k) {
        if (k > 0) line += ',';
        // The drawn genotype gets PL 0 and the other two get 3 * depth plus up to 10 * depth. At
        // depth 4 the other two lie between 12 and 52.
        unsigned phred = k == genotype ? 0 : 3 * depth + random.below(10 * depth + 1);
        appendInt(line, phred > 255 ? 255 : phred);
      }
      line += ':';
      appendInt(line, depth);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  }
  // A failing close, for example a failed final flush, gives exit status 1.
  return std::fclose(out) == 0 ? 0 : 1;
}
