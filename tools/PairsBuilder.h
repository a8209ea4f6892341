#ifndef TOOLS_PAIRSBUILDER_H
#define TOOLS_PAIRSBUILDER_H

#include <istream>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

/** One row of the table of mothers and children, with its line number for messages. */
struct PairRow {
  std::string mother;
  std::string child;
  int line = 0;
};

/**
 * Builds kinora's pairs file from a table of mother and child IDs and a
 * population file: per row, a "mother-child:" line and the two individual
 * lines copied verbatim. The population file is read once to find the byte
 * offsets of the lines of the wanted IDs, and those lines are then read again
 * by seeking, so only the table is held in memory.
 */
class PairsBuilder {
public:
  /**
   * Reads the table: two whitespace-separated IDs per line (mother, child);
   * further columns are ignored, blank lines and lines starting with '#' are
   * skipped. A line with one field is thrown as an error naming it.
   */
  void readTable(std::istream& table, const std::string& tableName);

  /**
   * Finds the individual lines (lines starting with "individual"; the ID is
   * the second field) of the IDs the table names. When an ID occurs twice the
   * later line counts, as in kinora's ID index.
   */
  void indexPopulation(std::istream& population, const std::string& populationName);

  /**
   * Writes one record per row whose two IDs were found; names every missing
   * ID and its table line on messages and skips its row.
   * @param population the stream indexed before; it must be seekable
   * @return the number of rows skipped
   */
  int writePairs(std::istream& population, std::ostream& out, std::ostream& messages);

  const std::vector<PairRow>& getRows() const { return rows; }

private:
  static constexpr std::streamoff NOT_FOUND = -1;

  bool reportIfMissing(const PairRow& row, const std::string& id, const char* role, std::ostream& messages) const;
  void copyIndividualLine(std::istream& population, const std::string& id, std::ostream& out);

  std::string tableName;
  std::string populationName;
  std::vector<PairRow> rows;
  std::unordered_map<std::string, std::streamoff> offsets;  // wanted ID -> line start
  std::string line;
};

#endif
