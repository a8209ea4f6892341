#ifndef TOOLS_MAKEPAIRSAPPLICATION_H
#define TOOLS_MAKEPAIRSAPPLICATION_H

#include <string>

/**
 * makepairs: writes kinora's pairs file for a table of mother and child IDs,
 * taking the two individual lines of every row from a population file.
 */
class MakepairsApplication {
public:
  /** Exit status when some IDs were not found (their rows are skipped). */
  static constexpr int MISSING_IDS = 1;

  /**
   * Runs the program on its command line; missing IDs are reported on
   * standard error.
   * @return 0, or MISSING_IDS; every failure is thrown as a std::exception
   *         whose text is the complete message for the user
   */
  int main(int argc, char** argv);

  static std::string usage();
};

#endif
