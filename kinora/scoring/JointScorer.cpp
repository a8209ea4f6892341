/*
 * Scores a candidate father against a mother-child pair in log space. For each site, siteTerms
 * forms 27 terms, one per triple of mother, father and child genotypes. Each term is the parents'
 * and child's log entries plus a log transmission value, minus the child's log background. The
 * terms are summed with the guarded log-sum. setRefFreqs must run before the per-site methods,
 * which index its tables by site; score returns the mean over the sites it used.
 */
#include "kinora/scoring/JointScorer.h"

#include <cmath>

#include "KESTO/Constants.h"
#include "KESTO/NarrowMath.h"
#include "KESTO/GuardedSumLogProbs.h"
#include "kinora/scoring/SiteScoreBatch.h"
#include "model/TransmissionTable.h"

JointScorer::JointScorer() : numSites(0) {
  TransmissionTable table;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int c = 0; c < 3; ++c)
        logTransmission[a * 9 + b * 3 + c] = std::log(static_cast<double>(table.lookup(a, b, c)) + 0.01);
}

// For example, p = 0.7 gives 0.49, 0.42 and 0.09, summing to 1.
void JointScorer::backgroundFreqs(float p, float freqs[3]) {
  float q = 1.0f - p;
  freqs[0] = p * p;
  freqs[1] = q * (p + p);
  freqs[2] = q * q;
}

void JointScorer::setRefFreqs(const KESTO::Vector<float>& refFreqs) {
  numSites = static_cast<int>(refFreqs.size());
  // Both tables hold three entries per site. The float one stands in for a missing parent; the
  // double one, shifted by 0.01, is subtracted for the child so that a zero frequency cannot
  // produce minus infinity.
  logBackground.assign(3 * refFreqs.size(), 0.0f);
  logShiftedBackground.assign(3 * refFreqs.size(), 0.0);
  for (int j = 0; j < numSites; ++j) {
    float freqs[3];
    backgroundFreqs(refFreqs[j], freqs);
    for (int g = 0; g < 3; ++g) {
      logBackground[3 * j + g] = KESTO::logNarrowed(freqs[g]);
      logShiftedBackground[3 * j + g] = std::log(static_cast<double>(freqs[g]) + 0.01);
    }
  }
}

void JointScorer::siteTerms(const float mother[3], const float father[3], const float child[3],
                            const double logTransmission[27], const double logChildBackground[3], float terms[27]) {
  const float negativeInfinity = static_cast<float>(KESTO::NEGATIVE_INFINITY);
  int t = 0;
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      // The parents' sum is formed once per (a, b) in float. The child's entry is added in float,
      // and only then is the result widened to double for the transmission and background terms.
      float parents = mother[a] + father[b];
      for (int c = 0; c < 3; ++c, ++t) {
        double s = static_cast<double>(parents + child[c]);
        s = s + logTransmission[t];
        s = s - logChildBackground[c];
        float term = static_cast<float>(s);
        // A NaN term, as from adding opposite infinities, becomes minus infinity, so it
        // contributes nothing to the log-sum instead of turning it into NaN.
        terms[t] = std::isnan(term) ? negativeInfinity : term;
      }
    }
  }
}

float JointScorer::scoreSite(const float mother[3], const float father[3], const float child[3],
                             const double logTransmission[27], const double logChildBackground[3], float terms[27]) {
  siteTerms(mother, father, child, logTransmission, logChildBackground, terms);
  return KESTO::guardedSumLogProbs27(terms);
}

void JointScorer::termsAt(int site, const Locus& mother, const float father[3], const Locus& child,
                          float terms[27]) const {
  const float childEntries[3] = {child[0], child[1], child[2]};
  const float motherEntries[3] = {mother[0], mother[1], mother[2]};
  // A missing mother passes null, so parentsTermsAt uses the site's background in her place.
  parentsTermsAt(site, mother.isMissing() ? nullptr : motherEntries, father, childEntries, terms);
}

float JointScorer::scoreSiteAt(int site, const Locus& mother, const float father[3], const Locus& child,
                               float terms[27]) const {
  termsAt(site, mother, father, child, terms);
  return KESTO::guardedSumLogProbs27(terms);
}

void JointScorer::parentsTermsAt(int site, const float* mother, const float* father, const float child[3],
                                 float terms[27]) const {
  const float* background = &logBackground[3 * site];
  // Either parent may be null, and each null one is replaced by the site's background.
  siteTerms(mother ? mother : background, father ? father : background, child, logTransmission,
            &logShiftedBackground[3 * site], terms);
}

float JointScorer::scoreParentsAt(int site, const float* mother, const float* father, const float child[3],
                                  float terms[27]) const {
  parentsTermsAt(site, mother, father, child, terms);
  return KESTO::guardedSumLogProbs27(terms);
}

float JointScorer::score(const Locus* mother, const Locus* child, const Locus* father, int numLoci,
                         bool useMotherMissing, int& lociUsed) const {
  lociUsed = 0;
  float total = 0.0f;
  SiteScoreBatch batch;
  for (int j = 0; j < numLoci; ++j) {
    const Locus& f = father[j];
    if (!isUsableSite(mother[j], child[j], f, useMotherMissing)) continue;
    ++lociUsed;
    const float fatherEntries[3] = {f[0], f[1], f[2]};
    termsAt(j, mother[j], fatherEntries, child[j], batch.nextTerms());
    // Terms gather in the batch, and whenever add reports it ready they are folded into total. The
    // call after the loop flushes whatever remains.
    if (batch.add()) total = batch.addTo(total);
  }
  total = batch.addTo(total);
  // The result is the mean per used site. With no usable site this is 0 / 0, which is not a
  // number.
  return total / static_cast<float>(lociUsed);
}
