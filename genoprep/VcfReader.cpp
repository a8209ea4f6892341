/*
 * Reads a VCF file line by line into one LocusInfo per kept site and, per sample, one triple and
 * one depth per kept site. readAll passes each line of a VcfLineSource to processLine. processLine
 * sends the "#CHROM" line to readHeader and each other non-comment line, once trimmed, to
 * readRecord. readRecord splits the nine fixed columns and lets keepSite apply the distance and
 * site-count tests; for a kept site it appends a LocusInfo and, through readSamples, the sample
 * values. headerColumns, previousChromosome and previousPosition carry state from line to line, so
 * lines must come in file order with the header before any record.
 */
#include "genoprep/VcfReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "genoprep/FormatLayout.h"
#include "KESTO/NumberText.h"
#include "genoprep/SampleValues.h"

namespace genoprep {

using KESTO::FieldCursor;
using KESTO::TextSpan;

namespace {

// The six characters that isspace accepts in the C locale, tested directly so that neither the
// locale nor the sign of char changes the result.
bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A record ends at its first NUL byte and loses leading and trailing white space.
TextSpan trimRecord(TextSpan line) {
  // The NUL search covers the whole line before any trimming, so white space just before a NUL is
  // trimmed too.
  const void* nul = std::memchr(line.begin, '\0', line.length());
  const char* begin = line.begin;
  const char* end = nul ? static_cast<const char*>(nul) : line.end;
  while (begin < end && isWhiteSpace(*begin)) ++begin;
  while (end > begin && isWhiteSpace(end[-1])) --end;
  // Example: " \tchr1\t5\r" gives "chr1\t5".
  return TextSpan{begin, end};
}

// Trims the end only; the header is matched at its first byte, so it has no leading white space to
// lose.
TextSpan withoutTrailingWhiteSpace(TextSpan line) {
  while (line.end > line.begin && isWhiteSpace(line.end[-1])) --line.end;
  return line;
}

// The population file splits its lines at blanks, tabs, newlines and carriage
// returns, and the fields of the loci line at ':'.
bool separatesPopulationFields(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A base that would break the loci line is written as the unknown base N.
char writableBase(TextSpan allele) {
  // Only the first byte of REF or ALT is kept: ALT "AC" gives 'A'.
  char base = allele.begin[0];
  return base == ':' || separatesPopulationFields(base) ? 'N' : base;
}

// Writes each CR as the two characters \r, because a raw CR in a message would move the terminal
// cursor back and hide the text before it.
KESTO::String visibleText(const KESTO::String& text) {
  KESTO::String visible;
  for (char c : text) {
    if (c == '\r')
      visible += "\\r";
    else
      visible += c;
  }
  return visible;
}

bool startsWith(TextSpan line, const char* prefix) {
  size_t n = std::strlen(prefix);
  // The length test comes first, so memcmp never reads past the end of the line.
  return line.length() >= n && std::memcmp(line.begin, prefix, n) == 0;
}

// "0.2,0.3" gives "0.2"; a span without a comma comes back whole.
TextSpan firstListValue(TextSpan list) {
  const void* comma = std::memchr(list.begin, ',', list.length());
  return TextSpan{list.begin, comma ? static_cast<const char*>(comma) : list.end};
}

// The value of the first INFO entry "AF=<value>" with a value; an empty span when there is none. Only the key AF
// itself counts: EUR_AF= or MAF= are other keys.
TextSpan alleleFrequencyValue(TextSpan info) {
  const char* entry = info.begin;
  while (entry < info.end) {
    const void* semicolon = std::memchr(entry, ';', static_cast<size_t>(info.end - entry));
    const char* entryEnd = semicolon ? static_cast<const char*>(semicolon) : info.end;
    TextSpan text{entry, entryEnd};
    // The length test skips an entry that is exactly "AF=", so the search goes on:
    // "DP=3;AF=;AF=0.5" gives "0.5".
    if (text.length() > 3 && startsWith(text, "AF=")) return TextSpan{entry + 3, entryEnd};
    // After the last entry this steps one past info.end, which the loop test then stops.
    entry = entryEnd + 1;
  }
  return TextSpan{info.end, info.end};
}

}  // namespace

// headerColumns starts at 0, which readRecord and limitLineLength take to mean that no header has
// been read.
VcfReader::VcfReader(const RunParameters& parameters, const KESTO::String& fileName)
    : minDistance(parameters.minDistance),
      maxDistance(parameters.maxDistance),
      maxSites(parameters.maxSites),
      converter(parameters.pseudocount),
      fileName(fileName),
      headerColumns(0),
      previousPosition(0),
      unusableFrequencies(0) {}

void VcfReader::readAll(VcfLineSource& source) {
  // Sets a first bound before any line is read, from the floor or from a BCF header's sample
  // count.
  limitLineLength(source);
  int limitedColumns = headerColumns;
  TextSpan line;
  while (source.nextLine(line)) {
    processLine(line, source.lineNumber());
    // A header that changes the column count resets the bound, so the lines after it are measured
    // against the new sample count.
    if (headerColumns != limitedColumns) {
      limitLineLength(source);
      limitedColumns = headerColumns;
    }
  }
}

void VcfReader::limitLineLength(VcfLineSource& source) const {
  size_t samples = headerColumns > FIXED_COLUMNS ? static_cast<size_t>(headerColumns - FIXED_COLUMNS) : 0;
  // A BCF file's records are read ahead of its "#CHROM" line, and bounded from its header's sample count.
  if (headerColumns == 0 && source.knownSampleCount() > 0) samples = static_cast<size_t>(source.knownSampleCount());
  // With 1000 samples, 1000 × 1024 = 1,024,000 bytes is below the 64 MiB floor, so the limit is
  // 67,108,864; with 100,000 samples it is 102,400,000.
  size_t limit = std::max(LINE_BYTES_FLOOR, samples * LINE_BYTES_PER_SAMPLE);
  source.limitLineLength(
      limit, KESTO::String() + static_cast<unsigned long>(limit) + " bytes, the longest line accepted in a VCF with " +
                 static_cast<unsigned long>(samples) + " samples (64 MiB, or 1 KiB per sample where that is more)");
}

void VcfReader::processLine(TextSpan line, long lineNumber) {
  if (line.length() == 0) return;
  // The "#CHROM" test must come before the general '#' test, or the header would be skipped as a
  // comment.
  if (startsWith(line, "#CHROM")) {
    readHeader(line, lineNumber);
    return;
  }
  if (line.begin[0] == '#') return;
  // Only data records lose a NUL-cut tail and surrounding white space.
  TextSpan record = trimRecord(line);
  if (record.length() == 0) return;
  readRecord(record, lineNumber);
}

void VcfReader::readHeader(TextSpan line, long lineNumber) {
  // As a data record does, the line loses its trailing white space: with CRLF line ends, its CR.
  line = withoutTrailingWhiteSpace(line);
  KESTO::String header(line.begin, static_cast<unsigned>(line.length()));
  std::unique_ptr<KESTO::Vector<KESTO::String>> fields(header.getFields("\t"));
  int columnCount = static_cast<int>(fields->size());
  // A header needs at least the nine fixed columns; each column after them names one sample.
  if (columnCount < FIXED_COLUMNS) {
    throw where(lineNumber) + "the #CHROM line has " + columnCount + " columns, fewer than the " + FIXED_COLUMNS +
        " of a VCF header";
  }
  // Before any site is kept, a later header may change the sample count; after that it must match,
  // because every sample column already holds one value per kept site.
  if (!sites.empty() && columnCount != headerColumns) {
    throw where(lineNumber) + "the #CHROM line has " + columnCount + " columns where the one before had " +
        headerColumns;
  }
  for (int column = FIXED_COLUMNS; column < columnCount; ++column) {
    // column is 0-based here; checkSampleName adds 1 for the message.
    checkSampleName((*fields)[column], column, lineNumber);
  }
  headerColumns = columnCount;
  // Replaces the names of any earlier header.
  sampleNames.assign(fields->begin() + FIXED_COLUMNS, fields->end());
}

void VcfReader::checkSampleName(const KESTO::String& name, int column, long lineNumber) const {
  for (char c : name) {
    if (separatesPopulationFields(c)) {
      throw fileName + ", line " + lineNumber + ", column " + (column + 1) + ": the sample name \"" +
          visibleText(name) + "\" holds a blank or a carriage return, which the population file cannot hold";
    }
  }
}

void VcfReader::readRecord(TextSpan record, long lineNumber) {
  if (headerColumns == 0) throw where(lineNumber) + "data record before the #CHROM line";
  FieldCursor<> columns(record, '\t');
  TextSpan field[FIXED_COLUMNS];
  // At most the nine fixed columns are read here; columnCountError throws, so nothing below runs
  // with fewer.
  int fieldCount = static_cast<int>(columns.next(field, FIXED_COLUMNS));
  if (fieldCount < FIXED_COLUMNS) columnCountError(lineNumber, fieldCount);

  int position = KESTO::readInt32(field[1].begin, field[1].end);
  // A dropped record still has its columns counted, so a malformed line fails whether or not its
  // site is kept.
  if (!keepSite(field[0], position)) {
    int columnCount = static_cast<int>(FIXED_COLUMNS + columns.countRest());
    if (columnCount != headerColumns) columnCountError(lineNumber, columnCount);
    return;
  }
  // CHROM, POS, first bases of REF and ALT, the AF from INFO, and QUAL as a float.
  sites.push_back(LocusInfo{KESTO::String(field[0].begin, static_cast<unsigned>(field[0].length())), position,
                            writableBase(field[3]), writableBase(field[4]), readAlleleFrequency(field[7]),
                            static_cast<float>(KESTO::readDouble(field[5].begin, field[5].end))});
  // FORMAT decides how readSamples parses each sample column.
  FormatLayout layout = FormatLayout::read(field[8]);
  bool morePlValues = readSamples(columns, layout, lineNumber);
  nonSnps.count(field[3], field[4], layout.plIndex >= 0, morePlValues);
}

bool VcfReader::keepSite(TextSpan chromosome, int position) {
  // The subtraction is done in unsigned arithmetic, so it wraps instead of overflowing; a position
  // of 100 after 250 gives -150.
  int distance = static_cast<int>(static_cast<unsigned>(position) - static_cast<unsigned>(previousPosition));
  bool sameChromosome = previousChromosome.size() == chromosome.length() &&
                        std::memcmp(previousChromosome.data(), chromosome.begin, chromosome.length()) == 0;
  // On a new chromosome the distance test is skipped and no distance is recorded.
  if (!sameChromosome) previousChromosome.assign(chromosome.begin, chromosome.length());
  // A dropped record, too, is the one the next record's distance is measured from.
  previousPosition = position;
  // The distance test comes before the site limit; once sites reach maxSites, every later record
  // is dropped while the previous position still moves on.
  if (sameChromosome && (distance > maxDistance || distance < minDistance)) return false;
  if (static_cast<long>(sites.size()) >= maxSites) return false;
  // distances gets one entry for each kept site that is not the first kept site of its chromosome.
  if (sameChromosome) distances.push_back(distance);
  return true;
}

bool VcfReader::readSamples(FieldCursor<>& columns, const FormatLayout& layout, long lineNumber) {
  int sampleCount = headerColumns - FIXED_COLUMNS;
  // Sized to the header's sample count, so each column of the record has a SampleColumn to append
  // to.
  if (static_cast<int>(samples.size()) != sampleCount) samples.resize(sampleCount);
  int column = 0;
  bool morePlValues = false;
  TextSpan text;
  while (columns.next(text)) {
    if (column == sampleCount) {
      // With 3 samples, a fourth sample column reaches here with column 3, and the count reported
      // is 9 + 3 + 1 plus the columns left after it.
      columnCountError(lineNumber, static_cast<int>(FIXED_COLUMNS + column + 1 + columns.countRest()));
    }
    SampleValues values = SampleValues::readColumn(text, layout, converter);
    // The triple and the depth are appended together, so both vectors of a sample grow by exactly
    // one per kept site.
    samples[column].triples.push_back(values.triple);
    samples[column].depths.push_back(values.depth);
    morePlValues = morePlValues || values.morePlValues;
    ++column;
  }
  if (column != sampleCount) columnCountError(lineNumber, FIXED_COLUMNS + column);
  return morePlValues;
}

float VcfReader::readAlleleFrequency(TextSpan info) {
  TextSpan value = alleleFrequencyValue(info);
  // An absent AF, or one whose first value is ".", gives MISSING_FREQUENCY without being counted.
  if (value.length() == 0 || firstListValue(value).equals(".")) return MISSING_FREQUENCY;
  float frequency = static_cast<float>(KESTO::readDouble(value.begin, value.end));
  // Written as it is, nan, inf or a value outside [0, 1] would make the site unusable for every candidate.
  if (!(frequency >= 0.0f && frequency <= 1.0f)) {
    ++unusableFrequencies;
    return MISSING_FREQUENCY;
  }
  return frequency;
}

void VcfReader::columnCountError(long lineNumber, int columnCount) const {
  throw where(lineNumber) + columnCount + " columns where the #CHROM line has " + headerColumns;
}

KESTO::String VcfReader::where(long lineNumber) const { return fileName + ", line " + lineNumber + ": "; }

}  // namespace genoprep
