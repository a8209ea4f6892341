/*
 * Writes the known relationships of a simulated pedigree as tab-separated text. Each entry from
 * the pedigree's sampled-offspring or sampled-pair lists is a member index, and the mother and
 * father indices stored on that member lead to the IDs that get printed.
 */
#include "tools/TruthTableWriter.h"

namespace {

const char* yesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace

void TruthTableWriter::writeTruth(std::ostream& out, const Pedigree& pedigree, bool motherSampledColumn) {
  const std::vector<PedigreeMember>& members = pedigree.getMembers();
  out << "#mother\tchild\tfather\tfather_sampled" << (motherSampledColumn ? "\tmother_sampled\n" : "\n");
  for (int i : pedigree.getSampledOffspring()) {
    // The mother and father fields are indices into the same members vector, so the parents are
    // looked up there.
    const PedigreeMember& mother = members[members[i].mother];
    const PedigreeMember& father = members[members[i].father];
    out << mother.id << '\t' << members[i].id << '\t' << father.id << '\t' << yesNo(father.sampled);
    if (motherSampledColumn) out << '\t' << yesNo(mother.sampled);
    out << '\n';
  }
}

void TruthTableWriter::writePairs(std::ostream& out, const Pedigree& pedigree) {
  const std::vector<PedigreeMember>& members = pedigree.getMembers();
  out << "#mother\tchild\n";
  for (int i : pedigree.getSampledPairs()) {
    out << members[members[i].mother].id << '\t' << members[i].id << '\n';
  }
}
