#include "tools/TruthTableWriter.h"

void TruthTableWriter::writeTruth(std::ostream& out, const Pedigree& pedigree) {
  const std::vector<PedigreeMember>& members = pedigree.getMembers();
  out << "#mother\tchild\tfather\tfather_sampled\n";
  for (int i : pedigree.getSampledPairs()) {
    const PedigreeMember& father = members[members[i].father];
    out << members[members[i].mother].id << '\t' << members[i].id << '\t' << father.id << '\t'
        << (father.sampled ? "yes" : "no") << '\n';
  }
}

void TruthTableWriter::writePairs(std::ostream& out, const Pedigree& pedigree) {
  const std::vector<PedigreeMember>& members = pedigree.getMembers();
  out << "#mother\tchild\n";
  for (int i : pedigree.getSampledPairs()) {
    out << members[members[i].mother].id << '\t' << members[i].id << '\n';
  }
}
