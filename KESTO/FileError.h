#ifndef KESTO_FILEERROR_H
#define KESTO_FILEERROR_H

#include "KESTO/String.h"

namespace KESTO {

/** What could not be done to a file; each has one fixed wording. */
enum class FileAction { Open, Read, Create, Write };

/**
 * The one wording of a file failure: "Can't open file: <name>", "Can't read
 * file: <name>", "Can't create file: <name>" or "Can't write file: <name>",
 * followed by " (<system reason>)" when errorNumber is not 0.
 */
String fileError(FileAction action, const String& name, int errorNumber = 0);

}  // namespace KESTO

#endif
