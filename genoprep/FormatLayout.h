#ifndef GENOPREP_FORMATLAYOUT_H
#define GENOPREP_FORMATLAYOUT_H

#include "KESTO/TextSpan.h"

namespace genoprep {

/** Where a record's FORMAT column puts the keys the converter reads. */
struct FormatLayout {
  int keyCount;
  int plIndex;  // -1 when FORMAT names no PL
  int dpIndex;  // -1 when FORMAT names no DP

  /** @return the layout of the FORMAT column format (keys split at runs of ':'; a repeated key: the last counts). */
  static FormatLayout read(KESTO::TextSpan format);
};

}  // namespace genoprep

#endif
