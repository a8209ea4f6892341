/*
 * Creates a uniquely named directory with mkdtemp and removes the whole tree on destruction. file
 * joins a name to the path, and write, read and exists all go through it.
 */
#include "ScratchDirectory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kinora-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, hence the mutable buffer of pattern.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
  directoryPath = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; removal failures are ignored.
  std::filesystem::remove_all(directoryPath, ignored);
}

std::string ScratchDirectory::file(const std::string& name) const { return directoryPath + "/" + name; }

std::string ScratchDirectory::write(const std::string& name, const std::string& content) const {
  std::string path = file(name);
  std::ofstream out(path, std::ios::binary);
  out << content;
  out.close();
  // Closing first makes flush failures show in the stream state before it is checked.
  if (!out) throw std::runtime_error("cannot write scratch file " + path);
  return path;
}

std::string ScratchDirectory::read(const std::string& name) const { return readFile(file(name)); }

bool ScratchDirectory::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // A file that fails to open inserts nothing, so the result is the empty string.
  content << in.rdbuf();
  return content.str();
}

}  // namespace testsupport
