/*
 * Runs the simpedigree command. parseOptions fills the settings and output paths from getopt_long.
 * writeOutputs then builds a PedigreeSimulator and writes, in order, the truth table, the optional
 * pairs table, and the VCF header followed by one record per simulated site. Bad options or values
 * are thrown as std::invalid_argument with the usage text appended, while --help prints usage and
 * returns 0 without simulating.
 */
#include "tools/SimpedigreeApplication.h"

#include <getopt.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "tools/OptionValue.h"
#include "tools/OutputFile.h"
#include "tools/PedigreeSimulator.h"
#include "tools/TruthTableWriter.h"
#include "tools/VcfWriter.h"

namespace {

// The leading ':' makes getopt return ':' for a missing value rather than '?', which lets the two
// errors be reported differently.
const char SHORT_OPTIONS[] = ":s:m:c:n:u:U:d:e:a:b:k:g:G:l:r:v:t:p:h";

// Each val is the matching short letter, so a long and a short option reach the same switch case
// and optionName can pair them.
const option LONG_OPTIONS[] = {{"sites", required_argument, nullptr, 's'},
                               {"mothers", required_argument, nullptr, 'm'},
                               {"males", required_argument, nullptr, 'c'},
                               {"offspring", required_argument, nullptr, 'n'},
                               {"unsampled", required_argument, nullptr, 'u'},
                               {"unsampled-mothers", required_argument, nullptr, 'U'},
                               {"depth", required_argument, nullptr, 'd'},
                               {"error", required_argument, nullptr, 'e'},
                               {"alpha", required_argument, nullptr, 'a'},
                               {"beta", required_argument, nullptr, 'b'},
                               {"chromosomes", required_argument, nullptr, 'k'},
                               {"gap", required_argument, nullptr, 'g'},
                               {"generations", required_argument, nullptr, 'G'},
                               {"linked", required_argument, nullptr, 'l'},
                               {"seed", required_argument, nullptr, 'r'},
                               {"vcf", required_argument, nullptr, 'v'},
                               {"truth", required_argument, nullptr, 't'},
                               {"pairs", required_argument, nullptr, 'p'},
                               {"help", no_argument, nullptr, 'h'},
                               {nullptr, 0, nullptr, 0}};

/** "-s/--sites" for the option whose short name is c, as messages name it. */
std::string optionName(int c) {
  // Scans up to the terminating null entry; a letter that has no long form falls through to the
  // short name alone.
  for (const option* o = LONG_OPTIONS; o->name != nullptr; ++o) {
    if (o->val == c) return std::string("-") + static_cast<char>(c) + "/--" + o->name;
  }
  return std::string("-") + static_cast<char>(c);
}

/** The option as the user wrote it, for messages about unknown options. */
std::string offendingOption(char** argv, int c) {
  // getopt sets optopt to the letter for an unknown short option and to 0 for an unknown long one,
  // whose text is the argument just consumed.
  if (c != 0) return std::string("-") + static_cast<char>(c);
  return argv[optind - 1];
}

}  // namespace

std::string SimpedigreeApplication::usage() {
  // A default-constructed SimulationSettings supplies the bracketed defaults, so the help text
  // follows any change to them.
  const SimulationSettings d;
  std::ostringstream text;
  text << "Usage: simpedigree [options]\n"
          "Simulates mothers and candidate males (the founders) and the offspring of every\n"
          "mother by a male drawn at random, sequences the sampled individuals at low depth\n"
          "and writes a VCF 4.2 file (GT:PL:DP, INFO AF) and the truth table. The same\n"
          "options always give the same files.\n"
          "\n"
          "  -s, --sites N          number of biallelic sites ["
       << d.sites
       << "]\n"
          "  -m, --mothers N        number of mothers ["
       << d.mothers
       << "]\n"
          "  -c, --males N          number of candidate males ["
       << d.candidateMales
       << "]\n"
          "  -n, --offspring N      offspring per mother ["
       << d.offspringPerMother
       << "]\n"
          "  -u, --unsampled F      fraction of the true fathers left out of the VCF ["
       << d.unsampledFatherFraction
       << "]\n"
          "  -U, --unsampled-mothers F\n"
          "                         fraction of the founder mothers left out of the VCF;\n"
          "                         their offspring stay in it, and above 0 the truth\n"
          "                         table gets a mother_sampled column ["
       << d.unsampledMotherFraction
       << "]\n"
          "  -d, --depth F          mean read depth; depths are Poisson, and a sample without\n"
          "                         reads is written \"./.\" ["
       << d.meanDepth
       << "]\n"
          "  -e, --error F          chance that a read shows the other allele, 0 to 0.5 ["
       << d.errorRate
       << "]\n"
          "  -a, --alpha F          founder ALT frequencies follow Beta(alpha, beta) ["
       << d.betaAlpha
       << "]\n"
          "  -b, --beta F           ["
       << d.betaBeta
       << "]\n"
          "  -k, --chromosomes N    number of chromosomes; the sites are shared evenly ["
       << d.chromosomes
       << "]\n"
          "  -g, --gap N            mean distance between neighbouring sites; gaps are\n"
          "                         uniform on 1 .. 2N-1 ["
       << d.meanGap
       << "]\n"
          "  -G, --generations N    1, or 2: every daughter of a mother also has offspring,\n"
          "                         by a founder male or a son of another mother, so that\n"
          "                         full sibs, offspring of children and sons of fathers are\n"
          "                         sampled too ["
       << d.generations
       << "]\n"
          "  -l, --linked X         crossovers along the positions at X cM per Mb, each\n"
          "                         chromosome a contig, instead of independent sites [off]\n"
          "  -r, --seed N           seed of the random-number generator, 0 to 4294967295 ["
       << d.seed
       << "]\n"
          "  -v, --vcf FILE         VCF output, \"-\" for standard output [simulated.vcf]\n"
          "  -t, --truth FILE       truth table: mother, child, father, father_sampled\n"
          "                         (yes/no) [truth.tsv]\n"
          "  -p, --pairs FILE       also write the table of mother and child IDs that\n"
          "                         makepairs reads, sampled mothers only [not written]\n"
          "  -h, --help             print this text and exit\n"
          "\n"
          "Only sites that vary among the sampled individuals are written; INFO AF is the\n"
          "true ALT frequency among them, GT the genotype with the smallest PL.\n"
          "Exit status: 0 on success, 255 on error.\n";
  return text.str();
}

int SimpedigreeApplication::main(int argc, char** argv) {
  // false means --help was given; usage goes to standard output and the exit status is 0.
  if (!parseOptions(argc, argv)) {
    std::cout << usage();
    return 0;
  }
  writeOutputs();
  return 0;
}

bool SimpedigreeApplication::parseOptions(int argc, char** argv) {
  optind = 0;  // GNU getopt starts afresh, so main can run more than once
  // Silences getopt's own messages; errors are reported only through the exceptions below.
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, SHORT_OPTIONS, LONG_OPTIONS, nullptr)) != -1) {
    // The display name is computed before the switch so that every OptionValue error names the
    // option as "-x/--long".
    const std::string name = optionName(c);
    switch (c) {
      case 's':
        settings.sites = OptionValue::toInt(optarg, name);
        break;
      case 'm':
        settings.mothers = OptionValue::toInt(optarg, name);
        break;
      case 'c':
        settings.candidateMales = OptionValue::toInt(optarg, name);
        break;
      case 'n':
        settings.offspringPerMother = OptionValue::toInt(optarg, name);
        break;
      case 'u':
        settings.unsampledFatherFraction = OptionValue::toDouble(optarg, name);
        break;
      case 'U':
        settings.unsampledMotherFraction = OptionValue::toDouble(optarg, name);
        break;
      case 'd':
        settings.meanDepth = OptionValue::toDouble(optarg, name);
        break;
      case 'e':
        settings.errorRate = OptionValue::toDouble(optarg, name);
        break;
      case 'a':
        settings.betaAlpha = OptionValue::toDouble(optarg, name);
        break;
      case 'b':
        settings.betaBeta = OptionValue::toDouble(optarg, name);
        break;
      case 'k':
        settings.chromosomes = OptionValue::toInt(optarg, name);
        break;
      case 'g':
        settings.meanGap = OptionValue::toInt(optarg, name);
        break;
      case 'G':
        settings.generations = OptionValue::toInt(optarg, name);
        break;
      case 'l':
        // Giving --linked both switches linkage on and sets the rate; without it, sites stay
        // independent.
        settings.linked = true;
        settings.recombinationRate = OptionValue::toDouble(optarg, name);
        break;
      case 'r':
        settings.seed = OptionValue::toSeed(optarg, name);
        break;
      case 'v':
        vcfPath = optarg;
        break;
      case 't':
        truthPath = optarg;
        break;
      case 'p':
        pairsPath = optarg;
        break;
      case 'h':
        // Returns as soon as help is seen, so later options are neither parsed nor checked.
        return false;
      case ':':
        // optopt holds the letter of the option whose value is missing.
        throw std::invalid_argument("option " + optionName(optopt) + " needs a value\n" + usage());
      default:
        throw std::invalid_argument("unknown option " + offendingOption(argv, optopt) + "\n" + usage());
    }
  }
  // getopt_long moves non-option arguments to the end, so any index left before argc is a stray
  // operand.
  if (optind < argc) {
    throw std::invalid_argument("unexpected argument '" + std::string(argv[optind]) +
                                "': simpedigree takes options only\n" + usage());
  }
  return true;
}

// Builds the command line recorded in the VCF header. The main options always appear with their
// effective values, so a file shows how it was made even when defaults were used.
std::string SimpedigreeApplication::sourceLine() const {
  std::ostringstream text;
  text << "simpedigree --sites=" << settings.sites << " --mothers=" << settings.mothers
       << " --males=" << settings.candidateMales << " --offspring=" << settings.offspringPerMother
       << " --unsampled=" << settings.unsampledFatherFraction << " --depth=" << settings.meanDepth
       << " --error=" << settings.errorRate << " --alpha=" << settings.betaAlpha << " --beta=" << settings.betaBeta
       << " --chromosomes=" << settings.chromosomes << " --gap=" << settings.meanGap << " --seed=" << settings.seed;
  // Only settings away from the defaults, so that default files stay as they were.
  if (settings.generations != 1) text << " --generations=" << settings.generations;
  // The rate appears only together with --linked, matching how parseOptions sets both.
  if (settings.linked) text << " --linked=" << settings.recombinationRate;
  if (settings.unsampledMotherFraction != 0.0) text << " --unsampled-mothers=" << settings.unsampledMotherFraction;
  return text.str();
}

void SimpedigreeApplication::writeOutputs() const {
  // Constructing the simulator validates the settings and may throw before any output file is
  // created or truncated.
  PedigreeSimulator simulator(settings);
  const Pedigree& pedigree = simulator.getPedigree();

  // The truth table is written and closed before the VCF, so a write error there stops the run
  // before the long site loop.
  OutputFile truth(truthPath);
  // The third argument asks for the mother_sampled column only when some founder mothers can be
  // unsampled.
  TruthTableWriter::writeTruth(truth.stream(), pedigree, settings.unsampledMotherFraction > 0.0);
  truth.close();
  // An empty pairs path means --pairs was not given, and no pairs file is written.
  if (!pairsPath.empty()) {
    OutputFile pairs(pairsPath);
    TruthTableWriter::writePairs(pairs.stream(), pedigree);
    pairs.close();
  }

  OutputFile vcf(vcfPath);
  VcfWriter writer(vcf.stream());
  std::vector<std::string> sampleIds;
  // Sample IDs follow getSampled order, the same order drawReads uses for depths and PLs.
  for (int i : pedigree.getSampled()) sampleIds.push_back(pedigree.getMembers()[i].id);
  writer.writeHeader(sourceLine(), simulator.getChromosomeNames(), simulator.getChromosomeLengths(), sampleIds);
  SimulatedSite site;
  // nextSite returns false after the last site; every site it returns already varies among the
  // sampled individuals.
  while (simulator.nextSite(site)) {
    writer.writeRecord(simulator.getChromosomeNames()[site.chromosome], site);
  }
  // close flushes the file and reports any write failure as an exception.
  vcf.close();
}
