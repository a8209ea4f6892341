#ifndef TOOLS_SIMULATEDSITE_H
#define TOOLS_SIMULATEDSITE_H

#include <vector>

/** One simulated biallelic site: its truth and what the sequencer saw. */
struct SimulatedSite {
  int chromosome = 0;  ///< index into the simulator's chromosome names
  int position = 0;
  char ref = 'A';
  char alt = 'C';
  double founderAltFreq = 0.0;  ///< drawn from the Beta spectrum
  double sampleAltFreq = 0.0;   ///< true ALT frequency among the sampled individuals
  /// Evidence against a site without ALT: the sum of the samples' PL of "0/0".
  long long quality = 0;
  std::vector<unsigned char> genotypes;  ///< true ALT copies of every pedigree member
  std::vector<int> depths;               ///< read depth of every sampled individual
  std::vector<int> pl;                   ///< three PL per sampled individual
};

#endif
