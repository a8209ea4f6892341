/*
 * Builds the single wording of a file failure and throws it from two stream helpers. Each helper
 * passes errno right after the failing stream call, so that the system reason is added.
 */
#include "KESTO/FileError.h"

#include <cerrno>
#include <cstring>

namespace KESTO {

String fileError(FileAction action, const String& name, int errorNumber) {
  // Gives a value outside the four cases the "open" wording.
  const char* verb = "open";
  switch (action) {
    case FileAction::Open:
      verb = "open";
      break;
    case FileAction::Read:
      verb = "read";
      break;
    case FileAction::Create:
      verb = "create";
      break;
    case FileAction::Write:
      verb = "write";
      break;
  }
  String message = String("Can't ") + verb + " file: " + name;
  if (errorNumber != 0) message += String(" (") + std::strerror(errorNumber) + ")";
  return message;
}

void openInput(std::ifstream& in, const String& name) {
  in.open(name);
  if (!in.is_open()) throw fileError(FileAction::Open, name, errno);
}

void checkRead(const std::istream& in, const String& name) {
  if (in.bad()) throw fileError(FileAction::Read, name, errno);
}

}  // namespace KESTO
