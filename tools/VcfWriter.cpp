/*
 * Formats simulated sites as VCF text. writeHeader writes the meta lines and column header once.
 * Each writeRecord call then builds one site line in the reused string and sends it to the stream
 * in a single write, with every sample's GT taken from its smallest PL.
 */
#include "tools/VcfWriter.h"

#include <charconv>
#include <cstdio>

namespace {

// Indexed by the number of ALT copies, matching the order of each sample's three PL values.
const char* const CALLS[3] = {"0/0", "0/1", "1/1"};

void appendNumber(std::string& text, const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  text += buffer;
}

void appendInt(std::string& text, long long value) {
  char buffer[24];
  // to_chars writes no terminator, so the returned ptr marks the end; 24 chars hold any long long
  // with its sign.
  text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace

void VcfWriter::writeHeader(const std::string& source, const std::vector<std::string>& chromosomeNames,
                            const std::vector<int>& chromosomeLengths, const std::vector<std::string>& sampleIds) {
  out << "##fileformat=VCFv4.2\n";
  out << "##source=" << source << '\n';
  for (size_t c = 0; c < chromosomeNames.size(); ++c) {
    out << "##contig=<ID=" << chromosomeNames[c] << ",length=" << chromosomeLengths[c] << ">\n";
  }
  out << "##INFO=<ID=AF,Number=A,Type=Float,"
         "Description=\"Alternate allele frequency among the sampled individuals\">\n";
  out << "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n";
  out << "##FORMAT=<ID=PL,Number=G,Type=Integer,"
         "Description=\"Phred-scaled genotype likelihoods\">\n";
  out << "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Read depth\">\n";
  out << "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
  for (const std::string& id : sampleIds) out << '\t' << id;
  out << '\n';
}

void VcfWriter::writeRecord(const std::string& chromosomeName, const SimulatedSite& site) {
  line.clear();
  line += chromosomeName;
  line += '\t';
  appendInt(line, site.position);
  line += "\t.\t";
  line += site.ref;
  line += '\t';
  line += site.alt;
  line += '\t';
  appendInt(line, site.quality);
  line += "\tPASS\tAF=";
  appendNumber(line, "%.6g", site.sampleAltFreq);
  line += "\tGT:PL:DP";
  // PL stores three values per sample, so sample s starts at index 3 * s.
  for (size_t s = 0; s < site.depths.size(); ++s) appendSample(site.depths[s], &site.pl[3 * s]);
  line += '\n';
  out << line;
}

void VcfWriter::appendSample(int depth, const int* pl) {
  line += '\t';
  // A sample without reads gets no PL or DP fields.
  if (depth == 0) {
    line += "./.";
    return;
  }
  int call = 0;
  // Picks the lowest PL and keeps the earlier genotype on ties: PL 5,5,40 calls 0/0, and PL
  // 20,0,30 calls 0/1.
  for (int g = 1; g < 3; ++g) {
    if (pl[g] < pl[call]) call = g;
  }
  line += CALLS[call];
  line += ':';
  appendInt(line, pl[0]);
  line += ',';
  appendInt(line, pl[1]);
  line += ',';
  appendInt(line, pl[2]);
  line += ':';
  appendInt(line, depth);
}
