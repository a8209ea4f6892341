#include "KESTO/FileError.h"

#include <cstring>

namespace KESTO {

String fileError(FileAction action, const String& name, int errorNumber) {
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

}  // namespace KESTO
