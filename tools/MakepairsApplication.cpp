/*
 * Runs the makepairs command. It parses -o and -h, then requires exactly a table path and a
 * population path, and refuses an output path that is one of those inputs. PairsBuilder then reads
 * the table, indexes the population, and writes pairs to the output, with missing-ID messages and
 * a summary on standard error. It returns 0 when nothing was skipped and MISSING_IDS otherwise.
 * Bad arguments and file errors are thrown as exceptions for the caller to turn into an exit
 * status.
 */
#include "tools/MakepairsApplication.h"

#include <getopt.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "KESTO/FileError.h"
#include "tools/OutputFile.h"
#include "tools/PairsBuilder.h"

namespace {

// getopt_long needs the table to end with an all-zero entry.
const option LONG_OPTIONS[] = {
    {"output", required_argument, nullptr, 'o'}, {"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};

void openInput(std::ifstream& stream, const std::string& path) {
  // errno is cleared so that fileError reports the reason from this open, not a stale value.
  errno = 0;
  stream.open(path, std::ios::in | std::ios::binary);
  if (!stream.is_open()) throw std::runtime_error(KESTO::fileError(KESTO::FileAction::Open, path, errno));
}

/** Refuses an output that would overwrite an input before it has been read. */
void requireDistinct(const std::string& outputPath, const std::string& inputPath, const char* what) {
  std::error_code error;
  // "-" means standard output and is never compared. The error_code overload of equivalent does
  // not throw; it yields false when a path does not exist yet, so a new output file passes.
  if (outputPath != "-" && std::filesystem::equivalent(outputPath, inputPath, error)) {
    throw std::runtime_error("output file '" + outputPath + "' is the " + what + " '" + inputPath + "'");
  }
}

}  // namespace

std::string MakepairsApplication::usage() {
  return "Usage: makepairs [-o FILE] <table> <population file>\n"
         "Writes kinora's pairs file: for every row of the table, the line\n"
         "\"mother-child:<TAB>mother<TAB>child\" and then the mother's and the child's\n"
         "individual lines, copied from the population file (written by genoprep).\n"
         "\n"
         "  <table>              one row per pair: mother ID and child ID separated by\n"
         "                       blanks or tabs; further columns are ignored, and blank\n"
         "                       lines and lines starting with '#' are skipped (so a\n"
         "                       simpedigree truth table can be used as is)\n"
         "  <population file>    individual lines \"individual <ID> ...\"; when an ID\n"
         "                       occurs twice, the later line is taken, as kinora does\n"
         "  -o, --output FILE    pairs file to write [standard output]\n"
         "  -h, --help           print this text and exit\n"
         "\n"
         "Every ID that is not in the population file is named on standard error with\n"
         "its table line, and its row is left out.\n"
         "Exit status: 0 when every ID was found, 1 when rows were left out for missing\n"
         "IDs (the other rows are written), 255 on error.\n";
}

int MakepairsApplication::main(int argc, char** argv) {
  optind = 0;  // GNU getopt starts afresh, so main can run more than once
  // opterr = 0 silences getopt's own messages. The leading ':' in the option string makes a
  // missing argument return ':', which is distinct from '?' for an unknown option.
  opterr = 0;
  std::string outputPath = "-";
  int c;
  while ((c = getopt_long(argc, argv, ":o:h", LONG_OPTIONS, nullptr)) != -1) {
    switch (c) {
      case 'o':
        outputPath = optarg;
        break;
      case 'h':
        std::cout << usage();
        return 0;
      case ':':
        throw std::invalid_argument("option -o/--output needs a file name\n" + usage());
      default:
        // argv[optind - 1] is the argument getopt has just rejected.
        throw std::invalid_argument("unknown option " + std::string(argv[optind - 1]) + "\n" + usage());
    }
  }
  if (argc - optind != 2) {
    throw std::invalid_argument("makepairs needs two files, the table and the population file\n" + usage());
  }
  const std::string tablePath = argv[optind];
  const std::string populationPath = argv[optind + 1];

  // The checks run before any file is opened, so the output cannot truncate an input before it has
  // been read.
  requireDistinct(outputPath, tablePath, "table file");
  requireDistinct(outputPath, populationPath, "population file");

  PairsBuilder builder;
  std::ifstream table;
  openInput(table, tablePath);
  builder.readTable(table, tablePath);
  std::ifstream population;
  openInput(population, populationPath);
  // The population stream stays open because writePairs reads it again to copy the lines.
  builder.indexPopulation(population, populationPath);

  // The output is opened only after both inputs have been read and indexed.
  OutputFile output(outputPath);
  const int skipped = builder.writePairs(population, output.stream(), std::cerr);
  output.close();
  if (skipped == 0) return 0;
  // The summary gives skipped rows against all table rows, e.g. "3 of 4 rows left out".
  std::cerr << skipped << " of " << builder.getRows().size() << " rows left out because of missing IDs\n";
  return MISSING_IDS;
}
