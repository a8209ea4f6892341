/*
 * ScratchDir gives each googletest test its own directory under the system temp directory, named
 * after the suite, the test and the process id. The directory is emptied when created and deleted
 * on destruction. file builds paths inside it, write stores content and returns the path, and read
 * loads any file whole.
 */
#ifndef TESTS_TOOLS_SCRATCHDIR_H
#define TESTS_TOOLS_SCRATCHDIR_H

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

/** A fresh directory per test, removed afterwards. */
class ScratchDir {
public:
  ScratchDir() {
    /* Must be constructed inside a running test, since current_test_info is null otherwise. */
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::temp_directory_path() /
           ("kinora-tools-" + std::string(test->test_suite_name()) + "-" + test->name() + "-" +
            std::to_string(getpid()));
    /* Clears any leftover directory of the same name before creating it. */
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }

  std::string file(const std::string& name) const { return (path / name).string(); }

  std::string write(const std::string& name, const std::string& content) const {
    /* Binary mode writes "\r\n" and other bytes unchanged, which read also preserves. */
    std::ofstream(file(name), std::ios::binary) << content;
    return file(name);
  }

  static std::string read(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  std::filesystem::path path;
};

#endif
