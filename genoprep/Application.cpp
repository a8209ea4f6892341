/*
 * Runs one genoprep conversion: it checks the command line, refuses paths that would overwrite the
 * input, creates out.txt, reads the whole VCF through VcfReader, and then writes the population
 * file and chrom.txt before printing the distance summary and warnings. The order of steps keeps a
 * failed run from leaving a population file that looks complete. out.txt is created before the
 * input is opened, and chrom.txt is closed before out.txt. A failure while writing empties both
 * files. Failures are thrown rather than returned.
 */
#include "genoprep/Application.h"

#include <unistd.h>

#include <cstring>
#include <iostream>

#include "KESTO/CommandLine.h"
#include "genoprep/BufferedTextFile.h"
#include "genoprep/DistanceSummary.h"
#include "KESTO/FileIdentity.h"
#include "genoprep/PopulationWriter.h"
#include "genoprep/RunParameters.h"
#include "genoprep/VcfLineSource.h"
#include "genoprep/VcfReader.h"

namespace genoprep {

namespace {

const char* const USAGE = "\ngenoprep <in.vcf> <pseudocount> <out.txt> <min-distance> <max-distance> <max-#sites>\n";
const char* const CHROMOSOME_TABLE = "chrom.txt";

// The argument getopt took for an option: the first that begins with '-', is
// longer than "-" and comes before "--".
KESTO::String optionLikeArgument(int argc, char** argv) {
  // Arguments after "--" are operands to getopt, so the scan stops there. A lone "-" means
  // standard input and is not an option. For example, "genoprep in.vcf -3 ..." returns "-3".
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (argv[i][0] == '-' && argv[i][1] != '\0') return argv[i];
  }
  return "";
}

KESTO::String inputName(const KESTO::String& vcfPath) {
  return vcfPath == "-" ? KESTO::String("standard input") : "the input " + vcfPath;
}

}  // namespace

int Application::main(int argc, char** argv) {
  // genoprep has no options: a negative number given without "--" is told so
  // with the usage text, not in getopt's words.
  opterr = 0;
  KESTO::CommandLine commandLine(argc, argv, "");
  if (commandLine.option('?')) {
    throw USAGE + ("genoprep has no options (" + optionLikeArgument(argc, argv) +
                   "): write -- before the arguments to give a negative number");
  }
  if (commandLine.numArgs() != 6) throw KESTO::String(USAGE);
  RunParameters parameters = RunParameters::fromCommandLine(commandLine, std::cerr);
  // This must run before BufferedTextFile opens out.txt for writing, because that open truncates
  // the file, which could be the input itself.
  refuseOverwritingInputs(parameters);

  // Created before the VCF is opened: a run that fails on its input leaves it empty.
  BufferedTextFile population(parameters.outPath);
  VcfLineSource source(parameters.vcfPath);
  VcfReader reader(parameters, parameters.vcfPath);
  reader.readAll(source);
  source.close();

  try {
    writeOutputs(population, reader);
  } catch (...) {
    // A complete population file beside a failed chromosome table would look like success.
    population.discard();
    throw;
  }
  // The summary is printed only after both files have been written and closed, so it never follows
  // a failed write.
  std::cout << formatDistanceSummary(reader.getDistances()) << std::endl;
  warnAboutTheResult(parameters, reader);
  return 0;
}

void Application::refuseOverwritingInputs(const RunParameters& parameters) {
  KESTO::FileIdentity input = KESTO::FileIdentity::of(parameters.vcfPath, true);
  KESTO::FileIdentity population = KESTO::FileIdentity::of(parameters.outPath);
  KESTO::FileIdentity chromosomeTable = KESTO::FileIdentity::of(CHROMOSOME_TABLE);
  if (population.sameAs(input)) {
    throw "Output file " + parameters.outPath + " is the same file as " + inputName(parameters.vcfPath);
  }
  if (chromosomeTable.sameAs(input)) {
    throw KESTO::String("The chromosome table ") + CHROMOSOME_TABLE + " is the same file as " +
        inputName(parameters.vcfPath);
  }
  if (population.sameAs(chromosomeTable)) {
    throw "Output file " + parameters.outPath + " is the same file as the chromosome table " + CHROMOSOME_TABLE;
  }
}

void Application::warnAboutTheResult(const RunParameters& parameters, const VcfReader& reader) {
  if (reader.getSamples().empty()) {
    std::cerr << "genoprep: " << parameters.outPath
              << " holds no individual (no site was kept, or the #CHROM line names no sample), so kinora cannot "
                 "use it"
              << std::endl;
  }
  KESTO::String nonSnps = reader.getNonSnps().warning();
  if (!nonSnps.empty()) std::cerr << nonSnps << std::endl;
  if (reader.getUnusableFrequencies() > 0) {
    std::cerr << "genoprep: " << reader.getUnusableFrequencies() << " of the " << reader.getSites().size()
              << " sites written have an AF that is not a number from 0 to 1 (nan, inf or out of range); it is "
                 "written as 1, as for a site without AF"
              << std::endl;
  }
}

void Application::writeOutputs(BufferedTextFile& population, const VcfReader& reader) {
  // writePopulation fills chromosomeNumbers as it writes, so the population must be written before
  // the table that reports those numbers.
  ChromosomeNumbers chromosomeNumbers;
  PopulationWriter::writePopulation(population, reader.getSites(), reader.getSamples(), reader.getSampleNames(),
                                    chromosomeNumbers);
  BufferedTextFile chromosomeTable(CHROMOSOME_TABLE);
  try {
    PopulationWriter::writeChromosomeTable(chromosomeTable, chromosomeNumbers);
    chromosomeTable.close();
  } catch (...) {
    chromosomeTable.discard();
    throw;
  }
  // out.txt is closed only after chrom.txt has closed successfully. If anything here throws, main
  // discards out.txt, so it is never left complete beside a broken table.
  population.close();
}

}  // namespace genoprep
