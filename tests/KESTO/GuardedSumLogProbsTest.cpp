/*
 * Checks that guardedSumLogProbs27 returns the same float bits as sumLogProbs over 27 log terms,
 * in both its one-array form and its batch form. The inputs are random terms at several spreads
 * plus a table of hand-built edge cases: infinities, NaN, huge and overflowing values, subnormals,
 * signed zeros, and terms that make the check fail. expectSameBits runs each input alone, then as
 * rotated batches, so that every input passes through every slot of a batch. At the end, all edge
 * cases run together in one batch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "KESTO/GuardedSumLogProbs.h"
#include "KESTO/SumLogProbs.h"

namespace {

const float INF = std::numeric_limits<float>::infinity();
const float NAN_F = std::numeric_limits<float>::quiet_NaN();

// Wrapping the array in a struct lets a vector of Terms be handed to the batch form as a
// contiguous run of float[27] rows.
struct Terms {
  float x[27];
};

// Comparing the raw bits instead of the floats tells -0.0 from 0.0 and lets two NaNs match, which
// == would never do.
std::uint32_t bitsOf(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// The edge cases start from a filled array and then overwrite a few positions.
Terms filled(float value) {
  Terms t;
  for (float& x : t.x) x = value;
  return t;
}

// Every log-sum through the one-array form and through the batch form, at
// each position of a batch (the batch runs groups of four, then the rest one
// by one), against sumLogProbs, bit for bit.
void expectSameBits(const std::vector<Terms>& inputs, const std::string& name) {
  // The reference result is computed once per input, and both forms are checked against it.
  std::vector<float> expected(inputs.size());
  for (size_t k = 0; k < inputs.size(); ++k) {
    expected[k] = KESTO::sumLogProbs(inputs[k].x, 27);
    EXPECT_EQ(bitsOf(KESTO::guardedSumLogProbs27(inputs[k].x)), bitsOf(expected[k])) << name << ", input " << k;
  }
  std::vector<float> out(inputs.size());
  // Rotating by 0 to 3 places puts each input into every slot of a group of four and into the
  // remainder. For example, with 5 inputs and a shift of 2 the batch is inputs 2,3,4,0,1, so
  // out[3] is checked against expected[0]. The shift stops below the input count, so a single
  // input runs only unshifted, alone in the one-by-one path.
  for (int shift = 0; shift < 4 && shift < static_cast<int>(inputs.size()); ++shift) {
    std::vector<Terms> rotated(inputs.begin() + shift, inputs.end());
    rotated.insert(rotated.end(), inputs.begin(), inputs.begin() + shift);
    // This cast relies on Terms holding exactly 27 floats with nothing between them.
    KESTO::guardedSumLogProbs27(reinterpret_cast<const float(*)[27]>(rotated.data()), static_cast<int>(rotated.size()),
                                out.data());
    for (size_t k = 0; k < inputs.size(); ++k)
      EXPECT_EQ(bitsOf(out[k]), bitsOf(expected[(k + shift) % inputs.size()]))
          << name << ", batch shifted by " << shift << ", input " << (k + shift) % inputs.size();
  }
}

}  // namespace

TEST(GuardedSumLogProbs, SameBitsAsSumLogProbsOnRandomTerms) {
  // The fixed seed makes every run see the same inputs.
  std::mt19937 generator(7);
  const float spreads[] = {1e-6f, 0.01f, 1.0f, 10.0f, 50.0f, 300.0f, 1000.0f};
  for (float spread : spreads) {
    std::uniform_real_distribution<float> uniform(-spread, 0.0f);
    std::uniform_real_distribution<float> offset(-200.0f, 200.0f);
    // 4001 is not a multiple of four (4001 = 4 * 1000 + 1), so every batch also leaves one input
    // for the one-by-one path.
    std::vector<Terms> inputs(4001);
    for (Terms& t : inputs) {
      // One offset per input keeps its terms within spread of each other while placing them
      // anywhere between about -200 and 200.
      float shift = offset(generator);
      for (float& x : t.x) x = uniform(generator) + shift;
    }
    expectSameBits(inputs, "spread " + std::to_string(spread));
  }
}

TEST(GuardedSumLogProbs, SameBitsAsSumLogProbsOnAdversarialTerms) {
  Terms oneFinite = filled(-INF);
  oneFinite.x[13] = -3.25f;
  Terms lastFinite = filled(-INF);
  lastFinite.x[26] = 0.5f;
  Terms someInfinite = filled(-1.0f);
  for (int i = 0; i < 27; i += 3) someInfinite.x[i] = -INF;
  Terms nanFirst = filled(-1.0f);
  nanFirst.x[0] = NAN_F;
  Terms nanLater = filled(-2.0f);
  nanLater.x[5] = NAN_F;
  nanLater.x[26] = NAN_F;
  Terms plusInfinity = filled(-1.0f);
  plusInfinity.x[9] = INF;
  Terms huge = filled(1e30f);
  huge.x[3] = -1e30f;
  // Each difference from the largest term is -3e38 - 3e38 = -6e38, which is beyond the float range
  // and so becomes -infinity.
  Terms overflowingDifference = filled(-3e38f);
  overflowingDifference.x[20] = 3e38f;
  Terms belowTheFastRange = filled(-0.5f);
  belowTheFastRange.x[7] = -800.0f;
  belowTheFastRange.x[8] = -1e4f;
  Terms atTheEdgeOfTheFastRange = filled(0.0f);
  atTheEdgeOfTheFastRange.x[1] = -700.0f;
  // These are the floats just above and just below -700.
  atTheEdgeOfTheFastRange.x[2] = std::nextafter(-700.0f, 0.0f);
  atTheEdgeOfTheFastRange.x[3] = std::nextafter(-700.0f, -INF);
  Terms signedZeros = filled(-0.0f);
  for (int i = 0; i < 27; i += 2) signedZeros.x[i] = 0.0f;
  Terms tinyDifferences = filled(-1.0f);
  // The terms alternate one float step above and one float step below -1.
  for (int i = 0; i < 27; ++i) tinyDifferences.x[i] = std::nextafter(-1.0f, i % 2 ? 0.0f : -INF);
  Terms subnormal = filled(-std::numeric_limits<float>::denorm_min());
  subnormal.x[4] = 0.0f;
  // exp(d) lands so near a point where 1 + exp(d) changes float that the
  // check fails and the term is recomputed with exp (found by search).
  Terms checkFails = filled(-INF);
  checkFails.x[0] = 0.0f;
  checkFails.x[1] = -0x1.659ec8p-9f;
  // The same pair as in checkFails is moved to the end of the array, with a finite term after it.
  Terms checkFailsLate = filled(-INF);
  checkFailsLate.x[24] = 0.0f;
  checkFailsLate.x[25] = -0x1.659ec8p-9f;
  checkFailsLate.x[26] = -3.0f;
  // Starting from checkFails, a NaN and then a finite term follow the pair that fails the check.
  Terms checkFailsThenNotFinite = checkFails;
  checkFailsThenNotFinite.x[2] = NAN_F;
  checkFailsThenNotFinite.x[3] = -1.5f;

  const std::vector<std::pair<const char*, Terms>> cases = {
      {"all -infinity", filled(-INF)},
      {"one finite term", oneFinite},
      {"only the last term finite", lastFinite},
      {"every third term -infinity", someInfinite},
      {"not a number first", nanFirst},
      {"not a number later", nanLater},
      {"+infinity", plusInfinity},
      {"all equal", filled(-2.75f)},
      {"all zero", filled(0.0f)},
      {"huge spread", huge},
      {"difference overflows to -infinity", overflowingDifference},
      {"below the fast range", belowTheFastRange},
      {"at the edge of the fast range", atTheEdgeOfTheFastRange},
      {"zeros of both signs", signedZeros},
      {"differences of one float step", tinyDifferences},
      {"subnormal terms", subnormal},
      {"the check fails", checkFails},
      {"the check fails late", checkFailsLate},
      {"the check fails, then a term that is not finite", checkFailsThenNotFinite},
  };
  // The final batch mixes 19 different cases, so groups of four combine unlike inputs and 3 are
  // left for the one-by-one path.
  std::vector<Terms> all;
  for (const auto& c : cases) {
    expectSameBits({c.second}, c.first);
    all.push_back(c.second);
  }
  expectSameBits(all, "all the cases in one batch");
}
