/*
 * Checks the population text writer, its chromosome table, the number formatting of the buffered
 * file it writes through, and the distance summary line. The fixture fills sites, sample columns,
 * names and chromosome numbers. The helpers then write through a BufferedTextFile into a scratch
 * directory and read the file back. Errors from the file are thrown as std::string holding the
 * path and the system's error text.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ScratchDirectory.h"
#include "genoprep/DistanceSummary.h"
#include "genoprep/BufferedTextFile.h"
#include "genoprep/PopulationWriter.h"

using namespace genoprep;

namespace {

using testsupport::ScratchDirectory;

Triple triple(float a, float b, float c) { return Triple{{a, b, c}}; }

class PopulationWriterTest : public ::testing::Test {
protected:
  std::string writePopulation() {
    BufferedTextFile out(directory.file("out.txt"));
    PopulationWriter::writePopulation(out, sites, samples, names, numbers);
    // close must come before the read so the buffered text is on disk when the directory reads it.
    out.close();
    return directory.read("out.txt");
  }

  std::string writeChromosomeTable() {
    BufferedTextFile out(directory.file("chrom.txt"));
    // The table is built from numbers that an earlier writePopulation call filled, so the tests
    // call writePopulation first.
    PopulationWriter::writeChromosomeTable(out, numbers);
    out.close();
    return directory.read("chrom.txt");
  }

  ScratchDirectory directory;
  KESTO::Vector<LocusInfo> sites;
  KESTO::Vector<SampleColumn> samples;
  KESTO::Vector<KESTO::String> names;
  ChromosomeNumbers numbers;
};

TEST_F(PopulationWriterTest, WritesLociAndIndividualLines) {
  sites.push_back(LocusInfo{"chr2", 100, 'A', 'G', 1.0f, 1234.5678f});
  sites.push_back(LocusInfo{"chr10", 200, 'C', 'T', 0.25f, 0.0f});
  sites.push_back(LocusInfo{"chr2", 300, 'G', 'A', 0.125f, 3e7f});
  SampleColumn sample;
  sample.triples.assign({triple(999, 1, 0), Triple::missing(), triple(333, 333, 333)});
  sample.depths.assign({12, 0, 1000000});
  samples.push_back(sample);
  names.push_back("S1");
  // chr2 gets 1 and chr10 gets 2 by first appearance. Floats keep six significant digits, so
  // 1234.5678 becomes 1234.57 and 3e7 becomes 3e+07. A missing triple is written as Z with no
  // depth, and each line ends with a tab before the newline.
  EXPECT_EQ(writePopulation(),
            "loci:\t1:100:A:G:1:1234.57\t2:200:C:T:0.25:0\t1:300:G:A:0.125:3e+07\t\n"
            "individual S1\t999,1,0,12\tZ\t333,333,333,1000000\t\n");
  // Numbered by first appearance, listed by name.
  EXPECT_EQ(writeChromosomeTable(), "chr10\t2\nchr2\t1\n");
}

TEST_F(PopulationWriterTest, NoSitesGiveOnlyTheLociLineAndAnEmptyTable) {
  names.push_back("S1");
  EXPECT_EQ(writePopulation(), "loci:\t\n");
  EXPECT_EQ(writeChromosomeTable(), "");
}

TEST_F(PopulationWriterTest, NotANumberFirstValueIsWrittenMissing) {
  sites.push_back(LocusInfo{"1", 1, 'A', 'C', 1.0f, 1.0f});
  SampleColumn sample;
  sample.triples.assign({triple(std::nanf(""), 0, 0)});
  sample.depths.assign({3});
  samples.push_back(sample);
  names.push_back("S1");
  // A NaN first likelihood turns the whole entry into Z, and its depth of 3 is dropped with it.
  EXPECT_EQ(writePopulation(), "loci:\t1:1:A:C:1:1\t\nindividual S1\tZ\t\n");
}

TEST(BufferedTextFile, WritesNumbersInTheDefaultStreamNotation) {
  ScratchDirectory directory;
  BufferedTextFile out(directory.file("numbers.txt"));
  const double values[] = {0.0, -0.0, 1000.0, 999999.0, 1000000.0, 0.1, 1e-5, -3.5, 1234.5678, INFINITY, 2.5e9};
  for (double value : values) {
    out.writeDouble(value);
    out.write(' ');
  }
  // Written as -2147483647 - 1 because 2147483648 does not fit in int, so negating that literal
  // would give a long.
  out.writeInt(-2147483647 - 1);
  out.close();
  // 999999 fits in six significant digits, while 1000000 needs a seventh and so switches to
  // exponent form.
  EXPECT_EQ(directory.read("numbers.txt"), "0 -0 1000 999999 1e+06 0.1 1e-05 -3.5 1234.57 inf 2.5e+09 -2147483648");
}

TEST(BufferedTextFile, FileThatCannotBeCreatedIsAnError) {
  ScratchDirectory directory;
  try {
    BufferedTextFile out(directory.file("missing/out.txt"));
    FAIL() << "no error";
  } catch (const std::string& message) {
    EXPECT_EQ(message, "Can't create file: " + directory.file("missing/out.txt") + " (No such file or directory)");
  }
}

TEST(BufferedTextFile, WriteFailureIsAnError) {
  BufferedTextFile out("/dev/full");
  // The write is expected to stay in the buffer without error; the full device refuses the bytes
  // only when close flushes them.
  out.write("x", 1);
  try {
    out.close();
    FAIL() << "no error";
  } catch (const std::string& message) {
    EXPECT_EQ(message, "Can't write file: /dev/full (No space left on device)");
  }
}

TEST(DistanceSummary, MeanSdMinimumAndMaximum) {
  KESTO::Vector<int> distances;
  distances.push_back(10);
  distances.push_back(20);
  distances.push_back(30);
  // This is a sample standard deviation: the deviations -10, 0 and 10 square to 200, divided by n
  // - 1 = 2 gives 100, whose root is 10.
  EXPECT_EQ(formatDistanceSummary(distances), "distances: 20 +/- 10 (10 - 30)");
}

TEST(DistanceSummary, NoDistancesSayNone) { EXPECT_EQ(formatDistanceSummary(KESTO::Vector<int>()), "distances: none"); }

TEST(DistanceSummary, OneDistanceHasNoStandardDeviation) {
  KESTO::Vector<int> distances;
  distances.push_back(25);
  std::string line = formatDistanceSummary(distances);
  // 0/0 is a NaN whose sign the stream prints.
  EXPECT_TRUE(line == "distances: 25 +/- -nan (25 - 25)" || line == "distances: 25 +/- nan (25 - 25)") << line;
}

}  // namespace
