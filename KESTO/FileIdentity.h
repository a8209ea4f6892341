#ifndef KESTO_FILEIDENTITY_H
#define KESTO_FILEIDENTITY_H

#include <sys/types.h>

#include "KESTO/String.h"

namespace KESTO {

/**
 * Which regular file a path names, so that an output that would overwrite
 * the input, or the other output, is found before anything is created. An
 * existing file is known by its device and inode (symbolic links followed);
 * a file yet to be created by its directory's device and inode and its name.
 * Other kinds of file (terminals, pipes, devices) cannot be lost by being
 * written and have no identity.
 */
class FileIdentity {
public:
  /** @return the identity of path; "-" stands for standard input when isInput. */
  static FileIdentity of(const KESTO::String& path, bool isInput = false);

  /** @return true when both are known and name the same file. */
  bool sameAs(const FileIdentity& other) const;

private:
  FileIdentity() : known(false), device(0), inode(0) {}

  bool known;
  dev_t device;
  ino_t inode;
  KESTO::String nameInDirectory;  // empty for a file that exists
};

}  // namespace KESTO

#endif
