#include "genoprep/FormatLayout.h"

namespace genoprep {

FormatLayout FormatLayout::read(TextSpan format) {
  FormatLayout layout{0, -1, -1};
  FieldCursor keys(format, ':');
  TextSpan key;
  while (keys.next(key)) {
    if (key.equals("PL")) layout.plIndex = layout.keyCount;
    if (key.equals("DP")) layout.dpIndex = layout.keyCount;
    ++layout.keyCount;
  }
  return layout;
}

}  // namespace genoprep
