/*
 * Gives each test its own temporary directory, with helpers that build paths and write or read
 * whole files in binary mode.
 */
#ifndef TESTS_GENOPREP_TEMPDIRECTORY_H
#define TESTS_GENOPREP_TEMPDIRECTORY_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

/** A fresh directory under the system's temporary directory, removed with everything in it at the end. */
class TempDirectory {
public:
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "genoprep-test-XXXXXX").string();
    /* mkdtemp replaces the XXXXXX in place and creates the directory, so pattern then holds the
       final path. */
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  /* Copies are deleted so that two objects never remove the same directory. */
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory() {
    /* The error_code overload keeps the destructor from throwing. */
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }

  std::string file(const std::string& name) const { return path + "/" + name; }

  std::string write(const std::string& name, const std::string& content) const {
    std::ofstream out(file(name), std::ios::binary);
    out << content;
    return file(name);
  }

  /* A file that cannot be opened reads back as an empty string. */
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

  std::string path;
};

#endif
