/*
 * Opens the named file for writing, truncating it, or uses standard output for "-". Creation and
 * write failures are reported with the errno of the failing call, and only close tells whether
 * everything was written.
 */
#include "tools/OutputFile.h"

#include <cerrno>
#include <iostream>
#include <stdexcept>

#include "KESTO/FileError.h"

OutputFile::OutputFile(const std::string& pathIn) : path(pathIn), out(&std::cout) {
  if (path == "-") return;
  errno = 0;
  file.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file.is_open()) throw std::runtime_error(KESTO::fileError(KESTO::FileAction::Create, path, errno));
  out = &file;
}

void OutputFile::close() {
  errno = 0;  // the reason, if any, is the flush's or the close's
  out->flush();
  bool written = out->good();
  if (file.is_open()) {
    file.close();
    written = written && !file.fail();
  }
  if (!written) throw std::runtime_error(KESTO::fileError(KESTO::FileAction::Write, path, errno));
}
