/*
 * Turns a mother/child ID table and a population file into pairs records. Call readTable first,
 * since it records every wanted ID. indexPopulation then makes one pass to note the byte offset of
 * each wanted individual line. writePairs seeks back to those offsets to copy the lines. The line
 * buffer and the offsets map are shared across these steps.
 */
#include "tools/PairsBuilder.h"

#include <cerrno>
#include <stdexcept>

#include "KESTO/FieldCursor.h"
#include "KESTO/FileError.h"

namespace {

const char INDIVIDUAL_PREFIX[] = "individual";

/** Puts the first fields of text, at most maxFields of them, into fields. */
void splitFields(const std::string& text, std::vector<std::string>& fields, size_t maxFields) {
  fields.clear();
  KESTO::LineFieldCursor cursor(text.data(), text.data() + text.size());
  KESTO::TextSpan field;
  while (fields.size() < maxFields && cursor.next(field)) fields.push_back(field.text());
}

bool isIndividualLine(const std::string& text) {
  // Compares only the first ten characters, so a shorter line or a line with another start is not
  // an individual line.
  return text.compare(0, sizeof INDIVIDUAL_PREFIX - 1, INDIVIDUAL_PREFIX) == 0;
}

}  // namespace

void PairsBuilder::readTable(std::istream& table, const std::string& name) {
  tableName = name;
  std::vector<std::string> fields;
  int lineNumber = 0;
  while (std::getline(table, line)) {
    ++lineNumber;
    splitFields(line, fields, 2);
    // Blank lines give no fields and are skipped, as are comment lines whose first field starts
    // with '#'.
    if (fields.empty() || fields[0][0] == '#') continue;
    if (fields.size() < 2) {
      throw std::runtime_error("line " + std::to_string(lineNumber) + " of " + tableName +
                               ": expected a mother ID and a child ID, found '" + line + "'");
    }
    rows.push_back({fields[0], fields[1], lineNumber});
    // emplace keeps an existing entry, so an ID named in several rows gets one NOT_FOUND slot,
    // which indexing later fills.
    offsets.emplace(fields[0], NOT_FOUND);
    offsets.emplace(fields[1], NOT_FOUND);
  }
  if (table.bad()) throw std::runtime_error(KESTO::fileError(KESTO::FileAction::Read, tableName, errno));
}

void PairsBuilder::indexPopulation(std::istream& population, const std::string& name) {
  populationName = name;
  std::vector<std::string> fields;
  std::streamoff lineStart = 0;
  while (std::getline(population, line)) {
    if (isIndividualLine(line)) {
      splitFields(line, fields, 2);
      if (fields.size() == 2) {
        auto wanted = offsets.find(fields[1]);
        // Assigning rather than emplacing lets a later line with the same ID overwrite an earlier
        // offset.
        if (wanted != offsets.end()) wanted->second = lineStart;
      }
    }
    // The +1 counts the newline that getline removed, so lineStart is the byte where the next line
    // begins.
    lineStart += static_cast<std::streamoff>(line.size()) + 1;
  }
  if (population.bad()) {
    throw std::runtime_error(KESTO::fileError(KESTO::FileAction::Read, populationName, errno));
  }
}

int PairsBuilder::writePairs(std::istream& population, std::ostream& out, std::ostream& messages) {
  int skipped = 0;
  for (const PairRow& row : rows) {
    const bool motherMissing = reportIfMissing(row, row.mother, "mother", messages);
    const bool childMissing = reportIfMissing(row, row.child, "child", messages);
    if (motherMissing || childMissing) {
      ++skipped;
      continue;
    }
    out << "mother-child:\t" << row.mother << '\t' << row.child << '\n';
    copyIndividualLine(population, row.mother, out);
    copyIndividualLine(population, row.child, out);
  }
  return skipped;
}

bool PairsBuilder::reportIfMissing(const PairRow& row, const std::string& id, const char* role,
                                   std::ostream& messages) const {
  // at() cannot miss here, because readTable put both IDs of every row into offsets.
  if (offsets.at(id) != NOT_FOUND) return false;
  messages << "line " << row.line << " of " << tableName << ": " << role << " '" << id << "' is not in population file "
           << populationName << "; row skipped\n";
  return true;
}

void PairsBuilder::copyIndividualLine(std::istream& population, const std::string& id, std::ostream& out) {
  // The indexing pass left the stream at end of file with failbit set, and seekg does nothing
  // until the flags are cleared.
  population.clear();
  population.seekg(offsets.at(id));
  std::vector<std::string> fields;
  if (std::getline(population, line)) splitFields(line, fields, 2);
  // A file that changed since it was indexed, or a stream that cannot seek,
  // must not put another individual's line under this ID.
  if (fields.size() < 2 || fields[1] != id || !isIndividualLine(line)) {
    throw std::runtime_error("cannot read the line of individual '" + id + "' again from population file " +
                             populationName + " (did it change while makepairs ran?)");
  }
  out << line << '\n';
}
