#include <sstream>

#include <gtest/gtest.h>

#include "kinora/run/ProgressLine.h"

TEST(ProgressLine, DisabledLineWritesNothing) {
  std::ostringstream out;
  {
    ProgressLine line(out, false);
    line.show("3 pairs done", true);
    line.clear();
  }
  EXPECT_EQ("", out.str());
}

TEST(ProgressLine, LineIsRedrawnInPlaceAndErasedAtTheEnd) {
  std::ostringstream out;
  {
    ProgressLine line(out, true);
    line.clear();  // nothing shown yet: nothing to erase
    line.show("1 pair done");
    line.show("2 pairs done");  // too soon after the last redraw
    line.show("3 pairs done", true);
  }
  EXPECT_EQ("\r1 pair done\033[K\r3 pairs done\033[K\r\033[K", out.str());
}
