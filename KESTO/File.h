#ifndef KESTO_FILE_H
#define KESTO_FILE_H

#include <cstdio>
#include <sys/stat.h>

#include "KESTO/String.h"
#include "KESTO/Vector.h"

namespace KESTO {

/**
 * A C stream with its name, mode and status record; text lines, a packed
 * native-byte-order binary format (Strings as an 8-byte length and the
 * bytes), and file-system helpers that never go through a shell.
 */
class File {
public:
  File();
  explicit File(FILE* stream);
  /** Opens or throws "Cannot open file: \"name\"" / "Cannot write file: \"name\"". */
  File(const String& name, const String& mode);
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File();

  bool open();
  bool open(const String& name, const String& mode);
  virtual void close();
  bool isOpen() const { return stream != nullptr; }
  bool eof();
  void rewind();
  bool seek(long position);
  long getPosition();
  void updateStats();
  long getSize() const;
  long lastAccessTime();
  long lastChangeTime();
  long lastModifyTime();

  String getline();
  long countLines();
  void print(const String& text);

  bool write(long n, const void* data);
  bool write(char c);
  bool write(unsigned char c);
  bool write(short x);
  bool write(int x);
  bool write(long x);
  bool write(float x);
  bool write(double x);
  bool write(const char* text);
  bool write(const String& text);

  void read(long n, void* buffer);
  char readChar();
  unsigned char readByte();
  short readShort();
  int readInt();
  long readLong();
  float readFloat();
  double readDouble();
  String readString();
  void readString(String& target);
  String* readStringPtr();
  char* readCharString();

  File& operator<<(char x) {
    write(x);
    return *this;
  }
  File& operator<<(short x) {
    write(x);
    return *this;
  }
  File& operator<<(int x) {
    write(x);
    return *this;
  }
  File& operator<<(long x) {
    write(x);
    return *this;
  }
  File& operator<<(float x) {
    write(x);
    return *this;
  }
  File& operator<<(double x) {
    write(x);
    return *this;
  }
  File& operator<<(const char* x) {
    write(x);
    return *this;
  }
  File& operator<<(const String& x) {
    write(x);
    return *this;
  }
  File& operator>>(char& x) {
    x = readChar();
    return *this;
  }
  File& operator>>(short& x) {
    x = readShort();
    return *this;
  }
  File& operator>>(int& x) {
    x = readInt();
    return *this;
  }
  File& operator>>(long& x) {
    x = readLong();
    return *this;
  }
  File& operator>>(float& x) {
    x = readFloat();
    return *this;
  }
  File& operator>>(double& x) {
    x = readDouble();
    return *this;
  }
  File& operator>>(String& x) {
    readString(x);
    return *this;
  }

  static bool exists(const String& path);
  /** Creates the directory and its missing parents (no shell). */
  static void mkdir(const String& path);
  /** @return whether the file was copied (no shell). */
  static bool copy(const String& from, const String& to);
  static bool getFileList(const String& directory, Vector<String>& names);
  static String getFilenameNoPath(const String& path);
  static const char* findLastSlash(const char* start, const char* end);
  static const char* findEndOfString(const char* text);

private:
  struct stat stats;
  String name;
  String mode;
  FILE* stream;
};

}  // namespace KESTO

#endif
