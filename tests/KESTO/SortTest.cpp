/*
 * Tests VectorSorter::sortDescendInPlace, with DirectComparator on floats and with a comparator
 * that looks only at a record's score. Vectors of fewer than two elements must make no draws from
 * the shared GSL generator. Resetting that generator to an earlier state must reproduce the same
 * order among tied records. Records must move as whole structs, and NaN must neither hang the sort
 * nor lose elements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "KESTO/Comparator.h"
#include "KESTO/Random.h"
#include "KESTO/Vector.h"
#include "KESTO/VectorSorter.h"

namespace {

// count is always built as index * 7, so a record whose fields were split apart shows up.
struct Record {
  float score;
  int index;
  int count;
};

// Only score is compared, so records with equal scores are ties that the sort may order freely.
class ScoreComparator : public KESTO::Comparator<Record> {
public:
  virtual ~ScoreComparator() {}
  bool equal(Record& a, Record& b) override { return a.score == b.score; }
  bool greater(Record& a, Record& b) override { return a.score > b.score; }
  bool less(Record& a, Record& b) override { return a.score < b.score; }
};

void sortDescending(KESTO::Vector<float>& v) {
  KESTO::DirectComparator<float> cmp;
  KESTO::VectorSorter<float>(v, cmp).sortDescendInPlace();
}

void sortDescending(KESTO::Vector<Record>& v) {
  ScoreComparator cmp;
  KESTO::VectorSorter<Record>(v, cmp).sortDescendInPlace();
}

// Snapshot of the shared generator, to tell whether a call drew from it.
class GeneratorSnapshot {
public:
  GeneratorSnapshot() : copy(gsl_rng_clone(GSL::Random::getGenerator())) {}
  ~GeneratorSnapshot() { gsl_rng_free(copy); }
  // The raw state bytes are equal only if nothing has drawn from the shared generator since the
  // snapshot.
  bool unchanged() const {
    gsl_rng* now = GSL::Random::getGenerator();
    return std::memcmp(gsl_rng_state(copy), gsl_rng_state(now), gsl_rng_size(now)) == 0;
  }

private:
  gsl_rng* copy;
};

}  // namespace

TEST(VectorSorter, ShortVectorsAreLeftAloneWithoutDraws) {
  KESTO::Vector<float> empty;
  KESTO::Vector<float> one;
  one.push_back(2.5f);
  GeneratorSnapshot before;
  sortDescending(empty);
  sortDescending(one);
  EXPECT_TRUE(before.unchanged());
  EXPECT_EQ(one[0], 2.5f);
}

TEST(VectorSorter, FloatsWithTiesComeOutDescending) {
  const float input[] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, -1, 0, 9, 9};
  KESTO::Vector<float> v;
  v.assign(input, input + 15);
  sortDescending(v);
  // The copy gives expected the same type, and it is then refilled with the unsorted input.
  KESTO::Vector<float> expected = v;
  expected.assign(input, input + 15);
  // Equal floats cannot be told apart, so the order std::sort gives to ties does not matter here.
  std::sort(expected.begin(), expected.end(), [](float a, float b) { return a > b; });
  EXPECT_EQ(v, expected);
}

TEST(VectorSorter, RecordsMoveWhole) {
  KESTO::Vector<Record> v;
  v.push_back({1.0f, 10, 100});
  v.push_back({3.0f, 30, 300});
  v.push_back({2.0f, 20, 200});
  sortDescending(v);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(v[k].score, 3.0f - k);
    EXPECT_EQ(v[k].index, 30 - 10 * k);
    EXPECT_EQ(v[k].count, 300 - 100 * k);
  }
}

TEST(VectorSorter, TiedRecordsAreAdjacentAndOrderIsFixedByTheGenerator) {
  KESTO::Vector<Record> input;
  // This builds 40 records with scores 0 to 3, each score ten times.
  for (int k = 0; k < 40; ++k) input.push_back({static_cast<float>(k % 4), k, k * 7});

  gsl_rng* start = gsl_rng_clone(GSL::Random::getGenerator());
  KESTO::Vector<Record> first = input;
  sortDescending(first);
  // Rewind the shared generator and sort again: the pivots, hence the order
  // of equal scores, must repeat exactly.
  gsl_rng_memcpy(GSL::Random::getGenerator(), start);
  KESTO::Vector<Record> second = input;
  sortDescending(second);
  gsl_rng_free(start);

  for (int k = 0; k < 40; ++k) {
    // In descending order, positions 0 to 9 hold score 3, positions 10 to 19 hold score 2, and so
    // on, so the expected score is 3 - k / 10.
    EXPECT_EQ(first[k].score, static_cast<float>(3 - k / 10));
    EXPECT_EQ(first[k].count, first[k].index * 7);
    // Equal index at every position means the order of ties depended only on the generator's
    // state.
    EXPECT_EQ(first[k].index, second[k].index);
  }
}

TEST(VectorSorter, NotANumberDoesNotHangOrLoseElements) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  KESTO::Vector<float> v;
  for (float x : {2.0f, nan, 5.0f, 1.0f, nan, 3.0f}) v.push_back(x);
  sortDescending(v);
  // x != x holds only for NaN.
  EXPECT_EQ(std::count_if(v.begin(), v.end(), [](float x) { return x != x; }), 2);
  EXPECT_EQ(std::count(v.begin(), v.end(), 5.0f), 1);
}
