/*
 * Tests KinReader, which reads a loci line of colon-separated site entries and then individual
 * lines of an id and comma-separated per-mille locus fields with optional depth. Small cases pin
 * each field form, error message, line-layout rule and line-length bound. Two randomized tests
 * then compare the reader with a plain field-splitting reading and block loading on threads with
 * one-block loading. The fixture reuses one reader across loads and keeps every population it
 * loads.
 */
#include "popfile/KinReader.h"

#include "popfile/IndividualBlockLoader.h"
#include "popfile/LineBlockReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "tests/support/ScratchDirectory.h"

namespace {

// Missing loci come back from the reader as negative infinity in all three entries.
const float INF = std::numeric_limits<float>::infinity();

/** Reads populations from text; they own their individuals. */
class KinReaderTest : public ::testing::Test {
protected:
  Population& load(const std::string& text) {
    std::istringstream in(text);
    return load(in);
  }

  Population& load(std::istream& in) {
    // The population is stored before reading, so after a throw populations.back() holds what was
    // read before the error, and references from earlier loads stay valid.
    populations.push_back(std::unique_ptr<Population>(new Population));
    reader.loadPopulation(in, *populations.back());
    return *populations.back();
  }

  /** @return the message thrown while loading text, or "(no error)". */
  std::string loadError(const std::string& text) {
    try {
      load(text);
    } catch (const KESTO::String& message) {
      return message;
    }
    return "(no error)";
  }

  KinReader reader;
  std::vector<std::unique_ptr<Population>> populations;
};

void expectSameBits(float expected, float actual, const std::string& what) {
  // Compares bits rather than values, so NaN matches NaN, and -0 and 0 are told apart.
  EXPECT_EQ(0, std::memcmp(&expected, &actual, sizeof expected))
      << what << ": expected " << expected << ", got " << actual;
}

void expectSameIndividual(const Individual& expected, const Individual& actual) {
  EXPECT_EQ(expected.getID(), actual.getID());
  ASSERT_EQ(expected.getGenotype().getNumLoci(), actual.getGenotype().getNumLoci());
  for (int i = 0; i < expected.getGenotype().getNumLoci(); ++i) {
    for (int k = 0; k < 3; ++k) {
      expectSameBits(expected.getGenotype()[i][k], actual.getGenotype()[i][k],
                     std::string(expected.getID()) + " locus " + std::to_string(i));
    }
  }
  EXPECT_EQ(expected.getDepth(), actual.getDepth());
}

// One site is declared, yet individual lines in the tests carry two fields: the locus count comes
// from the individual line, not from the loci line.
const char* const ONE_SITE = "loci:\t1:100:A:G:0.5:20\t\n";

struct LocusCase {
  const char* field;
  const char* error;  // null when the field reads
  float entries[3];
  int depth;
};

// Every case is followed by a second field "1000,0,0,3", so that reading past
// the end of the case's field shows up as a wrong value.
const LocusCase LOCUS_CASES[] = {
    {"Z", nullptr, {-INF, -INF, -INF}, 0},
    {"missing", nullptr, {-INF, -INF, -INF}, 0},
    {"-1,0,0,5", nullptr, {-INF, -INF, -INF}, 0},
    {"-5", nullptr, {-INF, -INF, -INF}, 0},
    {"1000,0,0", nullptr, {1, 0, 0}, 0},
    {"1000,0,0,12", nullptr, {1, 0, 0}, 12},
    {"0.5,0.25,0.25", nullptr, {0.5f / 1000.0f, 0.25f / 1000.0f, 0.25f / 1000.0f}, 0},
    {"500,500", "syntax error in .kin file: 500,500", {}, 0},
    {"1,2,3,4,5", "syntax error in .kin file: 1,2,3,4,5", {}, 0},
    {"1000", "syntax error in .kin file: 1000", {}, 0},
    {"Zz", "syntax error in .kin file: Zz", {}, 0},
    // runs of commas count as one
    {"1,,2,3", nullptr, {0.001f, 0.002f, 0.003f}, 0},
    {",250,,500,250,,", nullptr, {0.25f, 0.5f, 0.25f}, 0},
    // numbers as strtod and strtol read them
    {"0x10,1e3,inf", nullptr, {16 / 1000.0f, 1, INF}, 0},
    {"a,b,c,d", nullptr, {0, 0, 0}, 0},
    {"250x,500.9y,+250,7depth", nullptr, {0.25f, 500.9f / 1000.0f, 0.25f}, 7},
    {"-0,1,2", nullptr, {-0.0f, 0.001f, 0.002f}, 0},
    {"0001000,0,0,0012", nullptr, {1, 0, 0}, 12},
    {"1000,0,0,-3", nullptr, {1, 0, 0}, -3},
    {"1,2,\v", nullptr, {0.001f, 0.002f, 0}, 0},
    {"\v-1,0,0", nullptr, {-INF, -INF, -INF}, 0},
    // the leading integer and the depth are 32-bit values
    {"4294967295,0,0", nullptr, {-INF, -INF, -INF}, 0},
    {"1000,0,0,4294967297", nullptr, {1, 0, 0}, 1},
    {"-4294967296,0,0", nullptr, {static_cast<float>(-4294967296.0) / 1000.0f, 0, 0}, 0},
    {"99999999999999999999,0,0", nullptr, {-INF, -INF, -INF}, 0},
    {"-99999999999999999999,0,0", nullptr, {static_cast<float>(-1e20) / 1000.0f, 0, 0}, 0},
};

TEST_F(KinReaderTest, LocusFieldForms) {
  for (const LocusCase& c : LOCUS_CASES) {
    SCOPED_TRACE(c.field);
    // The second field follows the case's field on the same line, so a parser that reads past its
    // field yields a wrong second locus.
    const std::string text = std::string(ONE_SITE) + "individual a\t" + c.field + "\t1000,0,0,3\n";
    if (c.error != nullptr) {
      EXPECT_EQ(c.error, loadError(text));
      EXPECT_EQ(0, populations.back()->size());
      continue;
    }
    Population& population = load(text);
    ASSERT_EQ(1, population.size());
    const Individual& individual = *population[0];
    ASSERT_EQ(2, individual.getGenotype().getNumLoci());
    ASSERT_EQ(2u, individual.getDepth().size());
    for (int k = 0; k < 3; ++k) {
      expectSameBits(c.entries[k], individual.getGenotype()[0][k], "entry " + std::to_string(k));
    }
    EXPECT_EQ(c.depth, individual.getDepth()[0]);
    EXPECT_EQ(1.0f, individual.getGenotype()[1][0]);
    EXPECT_EQ(3, individual.getDepth()[1]);
  }
}

struct SiteCase {
  const char* entry;
  bool valid;
  int position;
  float refFreq;
  float quality;
};

const SiteCase SITE_CASES[] = {
    {"1:1200:A:G:0.25:50", true, 1200, 0.75f, static_cast<float>(std::log10(50.0))},
    {"1:1200:A:G:0.25:0", true, 1200, 0.75f, -10.0f},
    {"1:1200:A:G:0.25:.", true, 1200, 0.75f, -10.0f},
    {"1:1200:A:G:0.25:-3", true, 1200, 0.75f, -10.0f},
    // underflows to 0 in single precision
    {"1:1200:A:G:0.25:1e-50", true, 1200, 0.75f, -10.0f},
    {"1:1200:A:G:0.1:1", true, 1200, 1.0f - 0.1f, 0.0f},
    {"1::1200::A:G:0.25:50:", true, 1200, 0.75f, static_cast<float>(std::log10(50.0))},
    {"X:4294967297:A:G:x:1e3", true, 1, 1.0f, static_cast<float>(std::log10(1000.0))},
    {"1:1200:A:G:0.25", false, 0, 0, 0},
    {"1:1200:A:G:0.25:50:7", false, 0, 0, 0},
    {"1:1200:A::G:0.25", false, 0, 0, 0},
};

TEST_F(KinReaderTest, SiteEntryForms) {
  for (const SiteCase& c : SITE_CASES) {
    SCOPED_TRACE(c.entry);
    // A fresh reader per case, so earlier cases' sites do not pile up in its lists.
    KinReader siteReader;
    // The valid first entry gives site 7 ahead of the entry under test.
    const std::string lociLine = std::string("loci:\t1:7:C:T:0.5:10\t") + c.entry + "\t";
    std::istringstream in(lociLine + "\n");
    Population population;
    if (!c.valid) {
      try {
        siteReader.loadPopulation(in, population);
        ADD_FAILURE() << "no error";
      } catch (const KESTO::String& message) {
        EXPECT_EQ("Syntax error in loci line: " + lociLine, message);
      }
      // the entry ahead of the faulty one is kept
      EXPECT_EQ(std::vector<int>({7}), siteReader.getPositions());
      EXPECT_EQ(1u, siteReader.getRefFreqs().size());
      EXPECT_EQ(1u, siteReader.getQualities().size());
      continue;
    }
    siteReader.loadPopulation(in, population);
    ASSERT_EQ(2u, siteReader.getPositions().size());
    EXPECT_EQ(c.position, siteReader.getPositions()[1]);
    expectSameBits(c.refFreq, siteReader.getRefFreqs()[1], "reference frequency");
    expectSameBits(c.quality, siteReader.getQualities()[1], "quality");
  }
}

TEST_F(KinReaderTest, NameWithABlankTakesItsSecondWordAsALocus) {
  // Blanks also separate fields, so John is the id and Smith is read as a locus field, which has
  // only one comma part.
  EXPECT_EQ("syntax error in .kin file: Smith",
            loadError(std::string(ONE_SITE) + "individual John Smith\t1000,0,0,3\t\n"));
}

TEST_F(KinReaderTest, ReadsIdLociAndDepthsInFileOrder) {
  Population& population = load(
      "loci:\t1:100:A:G:0.5:20\t1:200:C:T:1:30\t\n"
      "individual first\t1000,0,0,5\tZ\t\n"
      "individual second\t0,1000,0,2\t0,0,1000,9\t\n");
  ASSERT_EQ(2, population.size());
  EXPECT_EQ("first", population[0]->getID());
  EXPECT_EQ("second", population[1]->getID());
  EXPECT_TRUE(population[0]->getGenotype()[1].isMissing());
  EXPECT_EQ(1.0f, population[1]->getGenotype()[0][HET]);
  EXPECT_EQ(1.0f, population[1]->getGenotype()[1][HOM_ALT]);
  EXPECT_EQ(std::vector<int>({5, 0}), population[0]->getDepth());
  EXPECT_EQ(std::vector<int>({2, 9}), population[1]->getDepth());
  EXPECT_EQ(std::vector<int>({100, 200}), reader.getPositions());
  // Reference frequencies are 1 − 0.5 and 1 − 1.
  EXPECT_EQ(std::vector<float>({0.5f, 0.0f}), reader.getRefFreqs());
}

TEST_F(KinReaderTest, FileWithoutLociLineGivesNothing) {
  // Individual lines before any loci line are skipped, and without a loci line no individual is
  // read.
  Population& population = load("individual a\t1000,0,0,1\t\nindividual b\t1000,0,0,1\t\n");
  EXPECT_EQ(0, population.size());
  EXPECT_TRUE(reader.getPositions().empty());
}

TEST_F(KinReaderTest, EmptyLociLineGivesZeroSitesButIndividualsAreRead) {
  Population& population = load("loci:\nindividual a\t1000,0,0,1\t\n");
  EXPECT_TRUE(reader.getPositions().empty());
  EXPECT_TRUE(reader.getRefFreqs().empty());
  EXPECT_TRUE(reader.getQualities().empty());
  ASSERT_EQ(1, population.size());
  EXPECT_EQ(1, population[0]->getGenotype().getNumLoci());
}

TEST_F(KinReaderTest, IndividualLineWithOnlyIdFailsWithTheLine) {
  // what the converter writes for a file with no sites
  EXPECT_EQ("syntax error in .kin file: individual a\t", loadError("loci:\t\nindividual a\t\n"));
}

TEST_F(KinReaderTest, IndividualsBeforeAnErrorStay) {
  EXPECT_EQ("syntax error in .kin file: 1,2",
            loadError(std::string(ONE_SITE) + "individual a\t1000,0,0,1\nindividual b\t1,2\n"));
  ASSERT_EQ(1, populations.back()->size());
  EXPECT_EQ("a", (*populations.back())[0]->getID());
}

TEST_F(KinReaderTest, LineLayoutDoesNotChangeTheResult) {
  const std::string plain =
      "loci:\t1:100:A:G:0.5:20\t1:200:C:T:0.25:30\t\n"
      "individual a\t1000,0,0,5\tZ\t\n"
      "individual b\t0,500,500,2\t-1\t\n";
  // CR counts as a field separator, so CRLF ends change nothing. Lines before the first loci line
  // are ignored, later loci lines too, and so is an individual line with a leading blank, since
  // the line must begin with the word.
  const std::string variants[] = {
      // CRLF line ends
      "loci:\t1:100:A:G:0.5:20\t1:200:C:T:0.25:30\t\r\n"
      "individual a\t1000,0,0,5\tZ\t\r\n"
      "individual b\t0,500,500,2\t-1\t\r\n",
      // blank lines and other lines ahead of the loci line, blank, CR-only and
      // non-matching lines between individuals, no final newline
      "\n   \n\t\r\n#comment\nindividual x\t1,1,1,1\n"
      "loci:  1:100:A:G:0.5:20 \t 1:200:C:T:0.25:30\n"
      "\n\r\nindividual a 1000,0,0,5 Z\n"
      " individual z\t1,2\nloci:\t9:9:9:9:9:9\n"
      "individual b\t0,500,500,2\t-1",
  };
  Population& expected = load(plain);
  const KESTO::Vector<int> positions = reader.getPositions();
  for (const std::string& text : variants) {
    KinReader variantReader;
    std::istringstream in(text);
    Population population;
    variantReader.loadPopulation(in, population);
    EXPECT_EQ(positions, variantReader.getPositions());
    EXPECT_EQ(reader.getRefFreqs(), variantReader.getRefFreqs());
    EXPECT_EQ(reader.getQualities(), variantReader.getQualities());
    ASSERT_EQ(expected.size(), population.size());
    for (int i = 0; i < population.size(); ++i) expectSameIndividual(*expected[i], *population[i]);
  }
}

TEST_F(KinReaderTest, LinesBeginningIndividualsAlsoMatch) {
  // Only the first ten characters are compared, so individuals also qualifies.
  Population& population = load(std::string(ONE_SITE) + "individuals a\t1000,0,0,1\n");
  ASSERT_EQ(1, population.size());
  EXPECT_EQ("a", population[0]->getID());
}

TEST_F(KinReaderTest, SecondLoadAppendsSites) {
  load("loci:\t1:100:A:G:0.5:20\t\n");
  // The shared reader appends the second file's site to the first's.
  load("loci:\t1:300:A:G:0.5:20\t\n");
  EXPECT_EQ(std::vector<int>({100, 300}), reader.getPositions());
}

TEST_F(KinReaderTest, LoadIndividualReadsForwardAndEndsWithNull) {
  // loadIndividual needs no loci line and skips lines that are not individual lines. Once the text
  // is used up it keeps returning null.
  std::istringstream in("mother-child:\nindividual m\tZ\n\nnoise\nindividual c\t0,0,1000,4");
  std::unique_ptr<Individual> mother(reader.loadIndividual(in));
  std::unique_ptr<Individual> child(reader.loadIndividual(in));
  ASSERT_TRUE(mother && child);
  EXPECT_EQ("m", mother->getID());
  EXPECT_EQ("c", child->getID());
  EXPECT_EQ(std::vector<int>({4}), child->getDepth());
  EXPECT_EQ(nullptr, reader.loadIndividual(in));
  EXPECT_EQ(nullptr, reader.loadIndividual(in));
}

/** Hands out its text, then fails the way a read error does. */
class FailingBuffer : public std::streambuf {
public:
  explicit FailingBuffer(const std::string& text) : text(text) {
    // The whole text is one get area. When it runs out, underflow throws, and the istream turns
    // that into badbit instead of passing the exception on.
    setg(&this->text[0], &this->text[0], &this->text[0] + this->text.size());
  }

protected:
  int_type underflow() override { throw std::runtime_error("read error"); }

private:
  std::string text;
};

TEST_F(KinReaderTest, FailedStreamEndsTheReading) {
  std::ifstream notOpened("/nonexistent/population.kin");
  Population& none = load(notOpened);
  EXPECT_EQ(0, none.size());
  EXPECT_EQ(nullptr, reader.loadIndividual(notOpened));

  FailingBuffer buffer(std::string(ONE_SITE) + "individual a\t1000,0,0,1\nindividual b\t1000,");
  std::istream failing(&buffer);
  // The bad stream ends the reading: b's unfinished line is not read, and a stays.
  Population& partial = load(failing);
  EXPECT_TRUE(failing.bad());
  ASSERT_EQ(1, partial.size());
  EXPECT_EQ("a", partial[0]->getID());
}

/** A population file in a scratch directory of its own. */
struct TempFile {
  explicit TempFile(const std::string& text) : path(directory.write("popfile-test.kin", text)) {}
  // Declared before path, so the directory exists when path's initializer writes the file into it.
  testsupport::ScratchDirectory directory;
  const std::string path;
};

TEST_F(KinReaderTest, LoadsByFileName) {
  TempFile file(std::string(ONE_SITE) + "individual a\t1000,0,0,1\n");
  // This overload allocates the population and hands it to the caller.
  std::unique_ptr<Population> population(reader.loadPopulation(KESTO::String(file.path)));
  ASSERT_EQ(1, population->size());
}

TEST_F(KinReaderTest, FileNameErrorsNameTheFile) {
  const std::string missing = KINORA_BINARY_DIR "/no-such-population.kin";
  const std::string directory = KINORA_BINARY_DIR;
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {missing, missing + ": file does not exist"},
      {directory, "Can't read file: " + directory + " (" + std::strerror(EISDIR) + ")"},
  };
  for (const auto& c : cases) {
    try {
      // The returned population is deleted in case no error is thrown.
      delete reader.loadPopulation(KESTO::String(c.name));
      ADD_FAILURE() << "no error for " << c.name;
    } catch (const KESTO::String& message) {
      EXPECT_EQ(c.message, message);
    }
  }
}

TEST_F(KinReaderTest, LinesLongerThanTheBoundAreRefusedNamingFileAndLine) {
  // one site: the bound is its floor
  const size_t limit = KinReader::maxIndividualLineLength(1);
  const std::string first = "individual a\t1000,0,0,1\n";
  // individual b\t1000,0,0,1 is 23 bytes, so the padding makes the line exactly limit bytes.
  const std::string atLimit = "individual b\t1000,0,0,1" + std::string(limit - 23, ' ');
  ASSERT_EQ(limit, atLimit.size());
  const std::string tooLong = "\nindividual c\t1000,0,0,1" + std::string(limit - 22, '\t');
  const std::string expected = " is longer than the limit of " + std::to_string(limit) + " bytes";
  for (int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    reader.setThreads(threads);
    EXPECT_EQ(2, load(std::string(ONE_SITE) + first + atLimit).size());
    // Individuals from lines before the too-long line are kept. A stream is named population file,
    // and a file by its path.
    EXPECT_EQ("population file: line 4" + expected, loadError(std::string(ONE_SITE) + first + atLimit + tooLong));
    EXPECT_EQ(2, populations.back()->size());
    EXPECT_EQ("population file: line 3" + expected, loadError(std::string(ONE_SITE) + first + " " + atLimit + "\n"));
    EXPECT_EQ(1, populations.back()->size());

    TempFile file(std::string(ONE_SITE) + "\n" + atLimit + " \n");
    try {
      delete reader.loadPopulation(KESTO::String(file.path));
      ADD_FAILURE() << "no error";
    } catch (const KESTO::String& message) {
      EXPECT_EQ(file.path + ": line 3" + expected, message);
    }
  }
}

TEST_F(KinReaderTest, StreamFormFreesItsPopulationOnError) {
  // run under the leak checker: nothing read before the error may leak
  std::istringstream in(std::string(ONE_SITE) + "individual a\t1000,0,0,1\nindividual b\t1,2\n");
  EXPECT_THROW(reader.loadPopulation(in), KESTO::String);
}

// The reader splits lines in place; this reads the same text the plain way,
// with one string per field and part, to show that both give the same.
struct Reading {
  std::string error;
  std::vector<float> refFreqs;
  std::vector<float> qualities;
  std::vector<int> positions;
  std::vector<std::unique_ptr<Individual>> individuals;
};

// Keeps the low 32 bits of a long as a signed int: 4294967297 gives 1, and 4294967295 gives -1.
int lowBits(long value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

std::unique_ptr<KESTO::Vector<KESTO::String>> split(const KESTO::String& text, const char* separators) {
  // getFields returns an allocated vector, which the unique_ptr deletes after use.
  return std::unique_ptr<KESTO::Vector<KESTO::String>>(text.getFields(separators));
}

void readSitesPlainly(const KESTO::String& line, const KESTO::Vector<KESTO::String>& fields, Reading& reading) {
  // Field 0 is the loci: keyword, and each later field is one site entry. Entries read before a
  // faulty one are kept.
  for (size_t f = 1; f < fields.size(); ++f) {
    auto parts = split(fields[f], ":");
    if (parts->size() != 6) {
      throw "Syntax error in loci line: " + line;
    }
    reading.refFreqs.push_back(1.0f - static_cast<float>(std::strtod((*parts)[4].c_str(), nullptr)));
    const float quality = static_cast<float>(std::strtod((*parts)[5].c_str(), nullptr));
    // Quality 50 gives log10(50) ≈ 1.699. Zero, negative or NaN qualities fail the test and give
    // -10.
    reading.qualities.push_back(quality > 0 ? static_cast<float>(std::log10(static_cast<double>(quality))) : -10.0f);
    reading.positions.push_back(lowBits(std::strtol((*parts)[1].c_str(), nullptr, 10)));
  }
}

Individual* readIndividualPlainly(const KESTO::String& line, const KESTO::Vector<KESTO::String>& fields) {
  if (fields.size() < 3) {
    throw "syntax error in .kin file: " + line;
  }
  std::unique_ptr<Individual> individual(new Individual(fields[1]));
  // Field 0 is the word individual and field 1 the id, so every further field is one locus.
  const int numLoci = static_cast<int>(fields.size()) - 2;
  individual->getGenotype().resize(numLoci);
  individual->getDepth().assign(numLoci, 0);
  for (int i = 0; i < numLoci; ++i) {
    const KESTO::String& field = fields[i + 2];
    // A locus is missing for Z, missing, or a negative low 32 bits of its leading integer. It then
    // keeps the default missing locus and depth 0.
    if (field == "Z" || field == "missing" || lowBits(std::strtol(field.c_str(), nullptr, 10)) < 0) {
      continue;
    }
    auto parts = split(field, ",");
    if (parts->size() != 3 && parts->size() != 4) {
      throw "syntax error in .kin file: " + field;
    }
    for (int k = 0; k < 3; ++k) {
      individual->getGenotype()[i][k] = static_cast<float>(std::strtod((*parts)[k].c_str(), nullptr)) / 1000.0f;
    }
    if (parts->size() == 4) {
      individual->getDepth()[i] = lowBits(std::strtol((*parts)[3].c_str(), nullptr, 10));
    }
  }
  return individual.release();
}

Reading readPlainly(const std::string& text) {
  Reading reading;
  std::istringstream in(text);
  KESTO::String line;
  bool sitesRead = false;
  try {
    // getline drops the newline, and CR is split away as a separator.
    while (std::getline(in, line)) {
      auto fields = split(line, " \t\n\r");
      // Lines are ignored until the first loci line. After it, any further loci line matters only
      // if it also begins with individual.
      if (!sitesRead) {
        if (!fields->empty() && (*fields)[0] == "loci:") {
          readSitesPlainly(line, *fields, reading);
          sitesRead = true;
        }
      } else if (line.compare(0, 10, "individual") == 0) {
        reading.individuals.emplace_back(readIndividualPlainly(line, *fields));
      }
    }
  } catch (const std::string& message) {
    reading.error = message;
  }
  return reading;
}

Reading readWithReader(const std::string& text) {
  Reading reading;
  KinReader reader;
  Population population;
  std::istringstream in(text);
  try {
    reader.loadPopulation(in, population);
  } catch (const KESTO::String& message) {
    reading.error = message;
  }
  // The site lists are copied even after an error, so partial readings are compared too.
  reading.refFreqs.assign(reader.getRefFreqs().begin(), reader.getRefFreqs().end());
  reading.qualities.assign(reader.getQualities().begin(), reader.getQualities().end());
  reading.positions.assign(reader.getPositions().begin(), reader.getPositions().end());
  // The population owns its individuals: the reading keeps copies.
  for (int i = 0; i < population.size(); ++i) {
    reading.individuals.emplace_back(new Individual(*population[i]));
  }
  return reading;
}

/** Random population text full of separators, odd numbers and near-miss forms. */
class TrickyText {
public:
  explicit TrickyText(unsigned seed) : random(seed) {}

  std::string make() {
    std::string text;
    // Up to seven lines. The first is a loci line half the time, so texts both with and without
    // sites occur.
    const int numLines = pick(8);
    for (int l = 0; l < numLines; ++l) {
      switch (l == 0 && pick(2) == 0 ? 0 : pick(6)) {
        case 0:
          text += "loci:" + separators() + fields(&TrickyText::siteEntry);
          break;
        case 1:
          text += "";
          break;
        case 2:
          text += junk();
          break;
        default:
          text += "individual" + separators() + junk() + separators() + fields(&TrickyText::locusField);
      }
      // One line end in four is CRLF, and one text in three loses its final line end.
      text += pick(4) == 0 ? "\r\n" : "\n";
    }
    if (pick(3) == 0 && !text.empty()) {
      text.pop_back();
    }
    return text;
  }

private:
  int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

  std::string separators() {
    static const char* const runs[] = {"\t", " ", "\t\t", " \t ", "\r\t", "\t\r "};
    return runs[pick(6)];
  }

  // From none to six fields, each followed by a separator run, sometimes with one more run at the
  // end.
  std::string fields(std::string (TrickyText::*field)()) {
    std::string text;
    const int numFields = pick(7);
    for (int f = 0; f < numFields; ++f) {
      text += (this->*field)() + separators();
    }
    return pick(2) == 0 ? text : text + separators();
  }

  std::string number() {
    // Forms that strtod and strtol read in differing ways: signs, exponents, hexadecimal,
    // infinity, NaN, leading vertical tabs, trailing letters and values beyond 32 bits.
    static const char* const numbers[] = {
        "0",
        "1000",
        "37",
        "250",
        "0.5",
        "-1",
        "-0",
        "+3",
        "1e3",
        "5e",
        "0x1A",
        "0X",
        "inf",
        "-inf",
        "nan",
        "infinity",
        ".",
        "-",
        "1.5.5",
        "4294967295",
        "-4294967296",
        "99999999999999999999",
        "\v7",
        "\f",
        "\v",
        "12abc",
        "Z",
        "missing",
        "e5",
        "0012",
        "2147483648",
        "-2147483649",
        "1000000000",
        "999999999",
        "0.0000000000000000000000000000000000000000000001",
    };
    return numbers[pick(sizeof numbers / sizeof numbers[0])];
  }

  // A leading separator one time in eight. The part count usually stays typical but one time in
  // twelve is anywhere from 0 to typical + 2, and doubled separators give empty parts.
  std::string joined(char separator, int typicalParts) {
    std::string text;
    if (pick(8) == 0) {
      text += separator;
    }
    const int numParts = pick(12) == 0 ? pick(typicalParts + 3) : typicalParts;
    for (int p = 0; p < numParts; ++p) {
      if (p > 0) {
        text += std::string(pick(6) == 0 ? 2 : 1, separator);
      }
      text += number();
    }
    return text;
  }

  std::string locusField() {
    // One field in twelve is each of Z, missing and a lone number. The rest have three or four
    // comma-separated parts.
    switch (pick(12)) {
      case 0:
        return "Z";
      case 1:
        return "missing";
      case 2:
        return number();
      default:
        return joined(',', 3 + pick(2));
    }
  }

  // Six parts usually make a valid site entry, and the other counts make an erroneous one.
  std::string siteEntry() { return joined(':', 6); }

  std::string junk() {
    // a NUL ends the text that is split into fields
    static const std::string words[] = {"a", "Smith", "loci:", "individual",
                                        "#", "x\vy",  "1,2,3", std::string("n\0 1,2 3", 8)};
    return words[pick(8)];
  }

  // Seeded per test, so each run makes the same texts.
  std::mt19937 random;
};

void expectSameReading(const Reading& expected, const Reading& actual) {
  ASSERT_EQ(expected.error, actual.error);
  ASSERT_EQ(expected.positions, actual.positions);
  // Qualities are indexed alongside reference frequencies, since both are appended once per site.
  ASSERT_EQ(expected.refFreqs.size(), actual.refFreqs.size());
  for (size_t s = 0; s < expected.refFreqs.size(); ++s) {
    expectSameBits(expected.refFreqs[s], actual.refFreqs[s], "reference frequency");
    expectSameBits(expected.qualities[s], actual.qualities[s], "quality");
  }
  ASSERT_EQ(expected.individuals.size(), actual.individuals.size());
  for (size_t i = 0; i < expected.individuals.size(); ++i) {
    expectSameIndividual(*expected.individuals[i], *actual.individuals[i]);
  }
}

TEST(KinReaderEquivalence, InPlaceParsingReadsAsPlainFieldSplitting) {
  TrickyText tricky(20240611u);
  int errors = 0;
  int loci = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::string text = tricky.make();
    SCOPED_TRACE(text);
    const Reading expected = readPlainly(text);
    const Reading actual = readWithReader(text);
    expectSameReading(expected, actual);
    for (size_t i = 0; i < expected.individuals.size(); ++i) {
      loci += expected.individuals[i]->getGenotype().getNumLoci();
    }
    errors += !expected.error.empty();
    // Stops at the first text that differs, so the trace shows that text alone.
    if (HasFailure()) {
      return;
    }
  }
  // the generated texts must exercise both outcomes
  EXPECT_GT(errors, 200);
  EXPECT_GT(loci, 2000);
}

/** The individual lines of text read in blocks of blockSize bytes on threads. */
Reading loadInBlocks(const std::string& text, int threads, size_t blockSize, size_t maxLineLength) {
  Reading reading;
  std::istringstream in(text);
  // Lines are handed out in blocks of blockSize bytes, and longer than maxLineLength is an error
  // naming the stream text.
  LineBlockReader lines(in, "text", maxLineLength, blockSize);
  Population population;
  try {
    IndividualBlockLoader(threads).load(lines, population);
  } catch (const KESTO::String& message) {
    reading.error = message;
  }
  // The population owns its individuals: the reading keeps copies.
  for (int i = 0; i < population.size(); ++i) {
    reading.individuals.emplace_back(new Individual(*population[i]));
  }
  return reading;
}

// Tiny blocks put nearly every line in a block of its own, so that the
// workers finish out of order and a later block's error is found first.
TEST(KinReaderEquivalence, BlocksOnThreadsReadAsOneBlockInThisThread) {
  TrickyText tricky(20240612u);
  // A bound of 48 bytes is short enough that generated lines often exceed it.
  const size_t maxLineLength = 48;
  int tooLong = 0;
  int otherErrors = 0;
  for (int round = 0; round < 1000; ++round) {
    const std::string text = tricky.make();
    SCOPED_TRACE(text);
    // The reference is one thread with the default block size. Every thread count and block size
    // must match its error and individuals.
    const Reading expected = loadInBlocks(text, 1, LineBlockReader::BLOCK_SIZE, maxLineLength);
    for (int threads : {1, 2, 4}) {
      for (size_t blockSize : {1, 40}) {
        SCOPED_TRACE("threads " + std::to_string(threads) + ", blocks of " + std::to_string(blockSize));
        expectSameReading(expected, loadInBlocks(text, threads, blockSize, maxLineLength));
      }
    }
    if (HasFailure()) {
      return;
    }
    const bool lineTooLong = expected.error.find("longer than") != std::string::npos;
    tooLong += lineTooLong;
    otherErrors += !lineTooLong && !expected.error.empty();
  }
  EXPECT_GT(tooLong, 50);
  EXPECT_GT(otherErrors, 50);
}

TEST(KinReaderThreads, SameMessageAndIndividualsWhateverTheThreadCount) {
  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    KinReader reader;
    reader.setThreads(threads);
    // Lines b and c are both faulty. The message is b's, and d is not added, so reading stops at
    // the first error in file order whatever thread finds its own error first.
    std::istringstream in(std::string(ONE_SITE) + "individual a\t1000,0,0,1\nindividual b\t1,2\n" +
                          "individual c\t1,2,3,4,5\nindividual d\t1000,0,0,1\n");
    Population population;
    try {
      reader.loadPopulation(in, population);
      ADD_FAILURE() << "no error";
    } catch (const KESTO::String& message) {
      EXPECT_EQ("syntax error in .kin file: 1,2", message);
    }
    ASSERT_EQ(1, population.size());
    EXPECT_EQ("a", population[0]->getID());
  }
}

}  // namespace
