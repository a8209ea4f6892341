/*
 * Finds where PL and DP sit among the colon-separated keys of a FORMAT column, and counts every
 * key.
 */
#include "genoprep/FormatLayout.h"

#include "KESTO/FieldCursor.h"

namespace genoprep {

FormatLayout FormatLayout::read(KESTO::TextSpan format) {
  FormatLayout layout{0, -1, -1};
  KESTO::FieldCursor keys(format, ':');
  KESTO::TextSpan key;
  while (keys.next(key)) {
    // A repeated key overwrites its index, so its last position wins; a key that never occurs
    // keeps -1.
    if (key.equals("PL")) layout.plIndex = layout.keyCount;
    if (key.equals("DP")) layout.dpIndex = layout.keyCount;
    ++layout.keyCount;
  }
  return layout;
}

}  // namespace genoprep
