/*
 * Uses getline, so empty text gives no parts and adjacent separators give an empty part.
 */
#include "tests/support/TextSplit.h"

#include <sstream>

namespace testsupport {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

}  // namespace testsupport
