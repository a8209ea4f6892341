#ifndef KESTO_FILEERROR_H
#define KESTO_FILEERROR_H

#include <fstream>
#include <istream>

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

/** Opens name into in; throws the open failure when it cannot. */
void openInput(std::ifstream& in, const String& name);

/** A stream that broke while being read ends its loop like end of file; throws the read failure of name then. */
void checkRead(const std::istream& in, const String& name);

}  // namespace KESTO

#endif
