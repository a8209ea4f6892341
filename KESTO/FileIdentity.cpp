/*
 * Computes a path's identity with stat. An existing regular file is identified by its own device
 * and inode. A missing output is identified by its parent directory's device and inode plus its
 * last name, and sameAs compares all three fields.
 */
#include "KESTO/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace KESTO {

namespace {

/** Splits path into its directory ("." when it has none) and its last name. */
void splitPath(const KESTO::String& path, KESTO::String& directory, KESTO::String& name) {
  size_t slash = path.rfind('/');
  if (slash == KESTO::String::npos) {
    directory = ".";
    name = path;
    return;
  }
  // A slash at position 0 gives the directory "/", so "/x" gives "/" and "x". "a/b/" gives an
  // empty name, which leaves the identity unknown.
  directory = slash == 0 ? KESTO::String("/") : KESTO::String(path.substr(0, slash));
  name = path.substr(slash + 1);
}

}  // namespace

FileIdentity FileIdentity::of(const KESTO::String& path, bool isInput) {
  FileIdentity identity;
  struct stat status;
  // For input "-", standard input's descriptor is examined. A missing input, or any existing file
  // that is not regular, stays unknown.
  bool exists = isInput && path == "-" ? fstat(STDIN_FILENO, &status) == 0 : stat(path.c_str(), &status) == 0;
  if (exists) {
    if (!S_ISREG(status.st_mode)) return identity;
  } else {
    if (isInput) return identity;
    KESTO::String directory;
    splitPath(path, directory, identity.nameInDirectory);
    if (identity.nameInDirectory.empty() || stat(directory.c_str(), &status) != 0) return identity;
  }
  identity.known = true;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  return identity;
}

bool FileIdentity::sameAs(const FileIdentity& other) const {
  return known && other.known && device == other.device && inode == other.inode &&
         nameInDirectory == other.nameInDirectory;
}

}  // namespace KESTO
