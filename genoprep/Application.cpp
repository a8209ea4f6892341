#include "genoprep/Application.h"

#include <iostream>

#include "KESTO/CommandLine.h"
#include "genoprep/DistanceSummary.h"
#include "genoprep/BufferedTextFile.h"
#include "genoprep/PopulationWriter.h"
#include "genoprep/RunParameters.h"
#include "genoprep/VcfLineSource.h"
#include "genoprep/VcfReader.h"

namespace genoprep {

namespace {

const char* const USAGE =
    "\ngenoprep <in.vcf> <pseudocount> <out.txt> <min-distance> <max-distance> <max-#sites>\n";
const char* const CHROMOSOME_TABLE = "chrom.txt";

}  // namespace

Application::Application() : alleleFreqPattern("AF=([^;]+)") {}

int Application::main(int argc, char** argv) {
  KESTO::CommandLine commandLine(argc, argv, "");
  if (commandLine.numArgs() != 6) throw KESTO::String(USAGE);
  RunParameters parameters = RunParameters::fromCommandLine(commandLine);

  // Created before the VCF is opened: a run that fails on its input leaves it empty.
  BufferedTextFile population(parameters.outPath);
  VcfLineSource source(parameters.vcfPath);
  VcfReader reader(parameters, alleleFreqPattern, parameters.vcfPath);
  reader.readAll(source);
  source.close();

  ChromosomeNumbers chromosomeNumbers;
  PopulationWriter::writePopulation(population, reader.getSites(), reader.getSamples(), reader.getSampleNames(),
                                    chromosomeNumbers);
  population.close();
  BufferedTextFile chromosomeTable(CHROMOSOME_TABLE);
  PopulationWriter::writeChromosomeTable(chromosomeTable, chromosomeNumbers);
  chromosomeTable.close();

  std::cout << formatDistanceSummary(reader.getDistances()) << std::endl;
  return 0;
}

}  // namespace genoprep
