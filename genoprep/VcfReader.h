#ifndef GENOPREP_VCFREADER_H
#define GENOPREP_VCFREADER_H

#include "KESTO/String.h"
#include "KESTO/Vector.h"
#include "KESTO/FieldCursor.h"
#include "KESTO/TextSpan.h"
#include "genoprep/SampleColumn.h"
#include "genoprep/FormatLayout.h"
#include "genoprep/LocusInfo.h"
#include "genoprep/NonSnpTally.h"
#include "readmodel/PerMilleConverter.h"
#include "genoprep/RunParameters.h"
#include "genoprep/VcfLineSource.h"

namespace genoprep {

/**
 * The line loop over a VCF file: the "#CHROM" line gives the sample names;
 * each data record is dropped by the distance test or kept as one site, with
 * a LocusInfo and, per sample, a per-mille triple and a read depth.
 *
 * Every record is checked against the "#CHROM" line: a record before it, or
 * with another number of columns, stops the run with a message naming the
 * line, so each sample record always holds one value per kept site. What is
 * kept must read back as a population file: a sample name holding a blank
 * or a carriage return stops the run, and a REF or ALT that starts with ':'
 * or a blank gives the base N.
 */
class VcfReader {
public:
  /** @param fileName names the file in messages. */
  VcfReader(const RunParameters& parameters, const KESTO::String& fileName);

  /** Processes every line of source; a line far longer than the samples need is an error. */
  void readAll(VcfLineSource& source);
  /** Processes one line without its newline; lineNumber counts from 1. */
  void processLine(KESTO::TextSpan line, long lineNumber);

  const KESTO::Vector<LocusInfo>& getSites() const { return sites; }
  const KESTO::Vector<SampleColumn>& getSamples() const { return samples; }
  const KESTO::Vector<KESTO::String>& getSampleNames() const { return sampleNames; }
  const KESTO::Vector<int>& getDistances() const { return distances; }
  /** @return what the kept sites hold that is not a biallelic SNP with PL. */
  const NonSnpTally& getNonSnps() const { return nonSnps; }
  /** @return the number of kept sites whose AF was nan, inf or outside [0, 1], written as a missing AF. */
  long getUnusableFrequencies() const { return unusableFrequencies; }

private:
  static constexpr int FIXED_COLUMNS = 9;  // CHROM ... FORMAT
  // Generous bounds, so that a corrupt file (one line of a gigabyte) fails
  // before it fills the memory: a real line holds some bytes per sample.
  static constexpr size_t LINE_BYTES_FLOOR = size_t(64) << 20;
  static constexpr size_t LINE_BYTES_PER_SAMPLE = 1024;
  static constexpr float MISSING_FREQUENCY = 1.0f;  // what the loci line holds for a site without AF

  /** Sets the longest line source may deliver from the number of samples the "#CHROM" line names. */
  void limitLineLength(VcfLineSource& source) const;

  void readHeader(KESTO::TextSpan line, long lineNumber);
  /** Throws when name, in the 0-based column, holds a character the population file splits its lines at. */
  void checkSampleName(const KESTO::String& name, int column, long lineNumber) const;
  void readRecord(KESTO::TextSpan record, long lineNumber);
  /** Distance test and site limit; moves the previous chromosome and position on. */
  bool keepSite(KESTO::TextSpan chromosome, int position);
  /** @return whether a sample's PL held more than three values. */
  bool readSamples(KESTO::FieldCursor<>& columns, const FormatLayout& layout, long lineNumber);
  /**
   * @return the value of the INFO key AF (the first of a list); MISSING_FREQUENCY when INFO has none, when it is
   * "." and, counted in unusableFrequencies, when it is not a number from 0 to 1.
   */
  float readAlleleFrequency(KESTO::TextSpan info);
  [[noreturn]] void columnCountError(long lineNumber, int columnCount) const;
  KESTO::String where(long lineNumber) const;

  int minDistance;
  int maxDistance;
  int maxSites;
  PerMilleConverter converter;
  KESTO::String fileName;

  int headerColumns;  // 0 until the "#CHROM" line
  KESTO::String previousChromosome;
  int previousPosition;

  KESTO::Vector<LocusInfo> sites;
  KESTO::Vector<SampleColumn> samples;
  KESTO::Vector<KESTO::String> sampleNames;
  KESTO::Vector<int> distances;
  NonSnpTally nonSnps;
  long unusableFrequencies;
};

}  // namespace genoprep

#endif
