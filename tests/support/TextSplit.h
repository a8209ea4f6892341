#ifndef TESTS_SUPPORT_TEXTSPLIT_H
#define TESTS_SUPPORT_TEXTSPLIT_H

#include <string>
#include <vector>

namespace testsupport {

/** The parts of text between separators, as getline gives them (no part after a final separator). */
std::vector<std::string> split(const std::string& text, char separator);

}  // namespace testsupport

#endif
