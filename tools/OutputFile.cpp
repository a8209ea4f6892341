#include "tools/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

OutputFile::OutputFile(const std::string& pathIn) : path(pathIn), out(&std::cout) {
  if (path == "-") return;
  errno = 0;
  file.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file.is_open()) {
    throw std::runtime_error("cannot open output file '" + path + "' for writing: " +
                             (errno != 0 ? std::strerror(errno) : "unknown reason"));
  }
  out = &file;
}

void OutputFile::close() {
  out->flush();
  bool written = out->good();
  if (file.is_open()) {
    file.close();
    written = written && !file.fail();
  }
  if (!written) throw std::runtime_error("cannot write output file '" + path + "'");
}
