/*
 * Checks the KESTO arrays: Array1D's null storage when empty and its default-built elements,
 * Array2D's row-major layout, and TriangMatrix's symmetric storage, where (i, j) and (j, i) share
 * one cell and cells are numbered along the upper triangle row by row.
 */
#include <gtest/gtest.h>

#include "KESTO/Array1D.h"
#include "KESTO/Array2D.h"
#include "KESTO/TriangMatrix.h"
#include "KESTO/Vector.h"

using KESTO::Array1D;
using KESTO::Array2D;
using KESTO::TriangMatrix;

TEST(Array1D, EmptyArrayHasNoStorage) {
  Array1D<float> a(0);
  EXPECT_EQ(a.getSize(), 0);
  EXPECT_EQ(a.data(), nullptr);
  a.resize(3);
  EXPECT_EQ(a.getSize(), 3);
  a.resize(0);
  EXPECT_EQ(a.getSize(), 0);
  EXPECT_EQ(a.data(), nullptr);
}

TEST(Array1D, ClassElementsAreDefaultConstructed) {
  Array1D<KESTO::Vector<int>> lists(2);
  lists[1].push_back(5);
  EXPECT_TRUE(lists[0].empty());
  EXPECT_EQ(lists[1].size(), 1u);
}

TEST(Array2D, RowMajorAccessAndResize) {
  Array2D<int> m(3, 4);
  m.setAllTo(7);
  EXPECT_EQ(m.index(2, 3), 7);
  m.index(1, 2) = 42;
  EXPECT_EQ(m[1][2], 42);
  // Rows lie getSecondDim (4) elements apart.
  EXPECT_EQ(&m.index(1, 0) - &m.index(0, 0), 4);
  m.resize(2, 2);
  EXPECT_EQ(m.getFirstDim(), 2);
  EXPECT_EQ(m.getSecondDim(), 2);
}

class TriangMatrixTest : public ::testing::Test {
protected:
  // Offset of the cell safeIndex gives, counted from the start of the storage.
  int position(int i, int j) { return static_cast<int>(&m.safeIndex(i, j) - m.getStorage().data()); }
  TriangMatrix<bool> m;
};

TEST_F(TriangMatrixTest, CellNumberingForDimensionFour) {
  m.resize(4);
  // Cells = n(n + 1) / 2: 4 x 5 / 2 = 10.
  EXPECT_EQ(m.getCellCount(), 10);
  EXPECT_EQ(m.getDimension(), 4);
  const int expected[4][4] = {{0, 1, 2, 3}, {1, 4, 5, 6}, {2, 5, 7, 8}, {3, 6, 8, 9}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(position(i, j), expected[i][j]) << "cell (" << i << ", " << j << ")";
}

TEST_F(TriangMatrixTest, SymmetricCellsShareStorage) {
  m.resize(5);
  for (int k = 0; k < m.getCellCount(); ++k) m.getStorage()[k] = false;
  m.safeIndex(4, 1) = true;
  EXPECT_TRUE(m.safeIndex(1, 4));
  EXPECT_FALSE(m.safeIndex(1, 3));
}

TEST_F(TriangMatrixTest, ResizeToZeroHasNoCells) {
  m.resize(3);
  m.resize(0);
  EXPECT_EQ(m.getCellCount(), 0);
  EXPECT_EQ(m.getStorage().getSize(), 0);
}

TEST_F(TriangMatrixTest, DimensionWhoseCellsOverflowAnIntIsRefused) {
  KESTO::TriangMatrix<bool> tooLarge;
  // 65536 x 65537 / 2 = 2147516416 cells exceeds the int maximum 2147483647; the refused resize
  // leaves dimension 0.
  EXPECT_THROW(tooLarge.resize(65536), std::length_error);
  EXPECT_EQ(0, tooLarge.getDimension());
}
