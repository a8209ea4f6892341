/*
 * Reference versions of the trio score, the parent-pair score and the similarity, written one term
 * at a time. For each site, siteScore builds 27 terms, one per combination of mother, father and
 * child genotypes. Each term adds the parents' and the child's log entries and log(mendel + 0.01),
 * then subtracts log(q[c] + 0.01), where q holds the Hardy-Weinberg frequencies. logSumExp folds
 * the terms. The two score functions average siteScore over their usable sites, and
 * referenceSimilarity averages a product sum of exponentiated entries. Explicit parentheses and
 * casts fix the float evaluation order.
 */
#include "ReferenceEvaluation.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace testsupport {

double mendel(int a, int b, int c) {
  // Indexed as [mother][father][child], with no bounds check, so each argument must lie in 0..2.
  // For example, two heterozygous parents give 0.25, 0.5 and 0.25.
  static const double table[3][3][3] = {
      {{1, 0, 0}, {0.5, 0.5, 0}, {0, 1, 0}},
      {{0.5, 0.5, 0}, {0.25, 0.5, 0.25}, {0, 0.5, 0.5}},
      {{0, 1, 0}, {0, 0.5, 0.5}, {0, 0, 1}},
  };
  return table[a][b][c];
}

float logSumExp(const std::vector<float>& x) {
  // A single element is returned unchanged, even when it is -inf or NaN.
  if (x.size() == 1) return x[0];
  if (x.empty()) return -std::numeric_limits<float>::infinity();
  float max = x[0];
  for (float v : x)
    if (v > max) max = v;
  // This covers all elements being -inf, a +inf element, and a NaN first element (NaN compares
  // false, so max keeps it).
  if (!std::isfinite(max)) return -std::numeric_limits<float>::infinity();
  float sum = 0;
  for (float v : x)
    if (std::isfinite(v)) sum = static_cast<float>(std::exp(static_cast<double>(v - max)) + sum);
  return static_cast<float>(std::log(static_cast<double>(sum)) + max);
}

namespace {

/** log of the sum of the 27 trio terms of one site; a missing parent follows the Hardy-Weinberg frequencies. */
float siteScore(const LogLocus& mother, const LogLocus& father, const LogLocus& child, float p) {
  // With p as the reference-allele frequency, p=0.5 gives q = 0.25, 0.5, 0.25 for 0, 1 and 2
  // alternate alleles.
  float q[3] = {p * p, (1 - p) * (p + p), (1 - p) * (1 - p)};
  auto entry = [&](const LogLocus& parent, int g) {
    return parent.missing ? static_cast<float>(std::log(static_cast<double>(q[g]))) : parent.entries[g];
  };
  std::vector<float> terms;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int c = 0; c < 3; ++c) {
        float sum = (entry(mother, a) + entry(father, b)) + child.entries[c];
        // The 0.01 keeps impossible combinations finite: mendel 0 contributes log(0.01), about
        // -4.6, instead of -inf.
        double s = static_cast<double>(sum) + std::log(mendel(a, b, c) + 0.01);
        s = s - std::log(static_cast<double>(q[c]) + 0.01);
        float term = static_cast<float>(s);
        // A NaN term, such as -inf plus +inf, becomes -inf so that logSumExp drops it.
        terms.push_back(std::isnan(term) ? -std::numeric_limits<float>::infinity() : term);
      }
  return logSumExp(terms);
}

}  // namespace

float referenceScore(const std::vector<LogLocus>& mother, const std::vector<LogLocus>& child,
                     const std::vector<LogLocus>& father, const std::vector<float>& refFreqs, bool useMotherMissing,
                     int& used) {
  // refFreqs may be longer than the individuals; the extra entries are ignored.
  if (child.size() != mother.size() || father.size() != mother.size() || refFreqs.size() < mother.size())
    throw std::invalid_argument("referenceScore: the individuals and frequencies differ in their numbers of sites");
  used = 0;
  float total = 0;
  for (size_t j = 0; j < mother.size(); ++j) {
    if (father[j].missing || child[j].missing || (mother[j].missing && !useMotherMissing)) continue;
    ++used;
    total = total + siteScore(mother[j], father[j], child[j], refFreqs[j]);
  }
  // With no usable site this is 0/0, the NaN the header documents.
  return total / static_cast<float>(used);
}

float referenceParentPairScore(const std::vector<LogLocus>& first, const std::vector<LogLocus>& second,
                               const std::vector<LogLocus>& child, const std::vector<float>& refFreqs,
                               bool useMissingParent, int& used) {
  if (first.size() != child.size() || second.size() != child.size() || refFreqs.size() < child.size())
    throw std::invalid_argument(
        "referenceParentPairScore: the individuals and frequencies differ in their numbers of sites");
  used = 0;
  float total = 0;
  for (size_t j = 0; j < child.size(); ++j) {
    // A site where both candidates are missing is never used, even with useMissingParent.
    if (child[j].missing || (first[j].missing && second[j].missing)) continue;
    if (!useMissingParent && (first[j].missing || second[j].missing)) continue;
    ++used;
    total = total + siteScore(first[j], second[j], child[j], refFreqs[j]);
  }
  return total / static_cast<float>(used);
}

float referenceSimilarity(const std::vector<LogLocus>& a, const std::vector<LogLocus>& b) {
  if (a.size() != b.size())
    throw std::invalid_argument("referenceSimilarity: the individuals differ in their numbers of sites");
  float sum = 0.0f;
  float count = 0.0f;
  for (size_t j = 0; j < a.size(); ++j) {
    if (a[j].missing || b[j].missing) continue;
    float p[3];
    float q[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = static_cast<float>(std::exp(static_cast<double>(a[j].entries[k])));
      q[k] = static_cast<float>(std::exp(static_cast<double>(b[j].entries[k])));
    }
    sum += (p[0] * q[0] + p[1] * q[1]) + p[2] * q[2];
    count += 1.0f;
  }
  // With no shared site count stays 0 and the result is NaN.
  return sum / count;
}

}  // namespace testsupport
