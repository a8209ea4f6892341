#ifndef TESTS_SUPPORT_SCRATCHDIRECTORY_H
#define TESTS_SUPPORT_SCRATCHDIRECTORY_H

#include <string>

namespace testsupport {

/** A fresh directory under the system's temporary directory, removed with everything in it at the end. */
class ScratchDirectory {
public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  /** @return the directory's path, without a trailing '/'. */
  const std::string& path() const { return directoryPath; }
  /** @return the path of name inside the directory (the file need not exist). */
  std::string file(const std::string& name) const;
  /** Writes content to name (binary, replacing it). @return the file's path. */
  std::string write(const std::string& name, const std::string& content) const;
  /** @return the bytes of name, or "" where it cannot be read. */
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

private:
  std::string directoryPath;
};

/** @return the bytes of the file at path, or "" where it cannot be read. */
std::string readFile(const std::string& path);

}  // namespace testsupport

#endif
