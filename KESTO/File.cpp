/*
 * Wraps a C FILE stream for text lines, a raw binary format and static file-system helpers. The
 * binary format writes each value with its host size and byte order, and a String as a long length
 * followed by its bytes; readString reads the same layout back. open() takes the stat record only
 * for modes beginning with 'r'. getSize and the time getters return the record as last taken,
 * which is zero before any is taken. The helpers use stat, opendir and std::filesystem.
 */
#include "KESTO/File.h"

#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <system_error>

namespace KESTO {

namespace {

bool modeBeginsWith(const String& mode, char c) { return !mode.empty() && mode[0] == c; }

// Lines are read in chunks of this many characters; a NUL ends a chunk's text.
const int LINE_CHUNK = 1024;

// Strings are read in pieces, so a damaged length record cannot make one huge allocation.
const long STRING_PIECE = 65536;

std::filesystem::path toPath(const String& text) {
  return std::filesystem::path(static_cast<const std::string&>(text));
}

}  // namespace

File::File() : stream(nullptr) { std::memset(&stats, 0, sizeof stats); }

File::File(FILE* stream) : stream(stream) { std::memset(&stats, 0, sizeof stats); }

File::File(const String& name, const String& mode) : name(name), mode(mode), stream(nullptr) {
  std::memset(&stats, 0, sizeof stats);
  if (!open()) {
    // The wording depends on the mode: a mode beginning with 'w' gives "Cannot write file", and
    // any other mode gives "Cannot open file".
    const char* failure = modeBeginsWith(mode, 'w') ? "Cannot write file: \"" : "Cannot open file: \"";
    throw String(failure) + name + "\"";
  }
}

File::~File() { close(); }

bool File::open() {
  if (modeBeginsWith(mode, 'r')) updateStats();
  // fopen runs only when no stream is held, so a second open() keeps the current stream;
  // open(name, mode) closes first so that the new name is used.
  if (stream == nullptr) stream = std::fopen(name.c_str(), mode.c_str());
  return stream != nullptr;
}

bool File::open(const String& name, const String& mode) {
  close();
  this->name = name;
  this->mode = mode;
  return open();
}

void File::close() {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;
}

bool File::eof() { return stream == nullptr || std::feof(stream); }

void File::rewind() {
  if (stream != nullptr) std::rewind(stream);
}

bool File::seek(long position) { return stream != nullptr && std::fseek(stream, position, SEEK_SET) == 0; }

long File::getPosition() { return stream == nullptr ? -1 : std::ftell(stream); }

void File::updateStats() { ::stat(name.c_str(), &stats); }

long File::getSize() const { return stats.st_size; }
long File::lastAccessTime() { return stats.st_atime; }
long File::lastChangeTime() { return stats.st_ctime; }
long File::lastModifyTime() { return stats.st_mtime; }

String File::getline() {
  String line;
  if (stream == nullptr) return line;
  int inChunk = 0;
  bool chunkCut = false;
  for (int c = std::getc(stream); c != EOF && c != '\n'; c = std::getc(stream)) {
    // After a NUL byte, characters are dropped up to the next 1024-character boundary counted from
    // the start of the line, then kept again; "ab\0cd" gives "ab". The newline itself is never
    // stored.
    if (c == '\0') chunkCut = true;
    if (!chunkCut) line.push_back(static_cast<char>(c));
    if (++inChunk == LINE_CHUNK) {
      inChunk = 0;
      chunkCut = false;
    }
  }
  return line;
}

// Counts from the current position, and counts at least 1 even at end of file. "a\nb\n" gives 3
// (the last call reads nothing and sets eof), while "a\nb" gives 2.
long File::countLines() {
  long lines = 0;
  do {
    getline();
    ++lines;
  } while (!eof());
  return lines;
}

void File::print(const String& text) {
  if (stream == nullptr || std::fputs(text.c_str(), stream) == EOF)
    throw String("Error printing into file in KESTO::File::print()");
}

bool File::write(long n, const void* data) {
  if (stream == nullptr || n < 0) return false;
  // True only when all n bytes were written; n = 0 writes nothing and returns true.
  return std::fwrite(data, 1, n, stream) == static_cast<size_t>(n);
}

bool File::write(char c) { return write(sizeof c, &c); }
bool File::write(unsigned char c) { return write(sizeof c, &c); }
bool File::write(short x) { return write(sizeof x, &x); }
bool File::write(int x) { return write(sizeof x, &x); }
bool File::write(long x) { return write(sizeof x, &x); }
bool File::write(float x) { return write(sizeof x, &x); }
bool File::write(double x) { return write(sizeof x, &x); }

bool File::write(const char* text) {
  long length = static_cast<long>(std::strlen(text));
  // The length goes out as a long and the bytes follow with no terminator; if the length cannot be
  // written, the bytes are skipped.
  return write(length) && write(length, text);
}

bool File::write(const String& text) {
  long length = static_cast<long>(text.length());
  return write(length) && write(length, text.data());
}

void File::read(long n, void* buffer) {
  if (stream != nullptr && n > 0) std::fread(buffer, 1, n, stream);
}

// Each value starts at 0, so a read past the end gives 0 rather than stale memory.
template <class T>
static T readValue(File& file) {
  T value = 0;
  file.read(sizeof value, &value);
  return value;
}

char File::readChar() { return readValue<char>(*this); }
unsigned char File::readByte() { return readValue<unsigned char>(*this); }
short File::readShort() { return readValue<short>(*this); }
int File::readInt() { return readValue<int>(*this); }
long File::readLong() { return readValue<long>(*this); }
float File::readFloat() { return readValue<float>(*this); }
double File::readDouble() { return readValue<double>(*this); }

String File::readString() {
  // The stored long is narrowed to int, and a length of zero or less gives an empty string.
  int length = static_cast<int>(readLong());
  String text;
  if (stream == nullptr) return text;
  // Reads in pieces of up to 65536 bytes; a length of 150000 reads 65536, 65536, then 18928. A
  // short read keeps the bytes it got and stops.
  for (long remaining = length; remaining > 0;) {
    long piece = remaining < STRING_PIECE ? remaining : STRING_PIECE;
    size_t before = text.length();
    text.resize(before + piece);
    size_t got = std::fread(&text[before], 1, piece, stream);
    if (got < static_cast<size_t>(piece)) {
      text.resize(before + got);
      break;
    }
    remaining -= piece;
  }
  return text;
}

// Copies through c_str(), so the text stops at its first NUL byte.
void File::readString(String& target) { target.assign(readString().c_str()); }

// The caller owns the returned String and must delete it.
String* File::readStringPtr() { return new String(readString().c_str()); }

char* File::readCharString() {
  String text = readString();
  // The caller owns the array and must free it with delete[].
  char* copy = new char[text.length() + 1];
  std::memcpy(copy, text.data(), text.length());
  copy[text.length()] = '\0';
  return copy;
}

bool File::exists(const String& path) {
  struct stat status;
  // True for anything stat can reach, directories included, with symbolic links followed.
  return ::stat(path.c_str(), &status) == 0;
}

void File::mkdir(const String& path) {
  std::error_code ignored;
  // Errors are discarded, and a directory that already exists is not an error.
  std::filesystem::create_directories(toPath(path), ignored);
}

bool File::copy(const String& from, const String& to) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path target = toPath(to);
  // Like cp, a directory as target receives the file under its own name.
  if (fs::is_directory(target, error)) target /= toPath(from).filename();
  // Overwrites an existing target; a missing source or any other filesystem error gives false.
  bool copied = fs::copy_file(toPath(from), target, fs::copy_options::overwrite_existing, error);
  return copied && !error;
}

bool File::getFileList(const String& directory, Vector<String>& names) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return false;
  while (dirent* entry = readdir(listing)) names.push_back(String(entry->d_name));
  closedir(listing);
  return true;
}

String File::getFilenameNoPath(const String& path) {
  const char* start = path.c_str();
  // "dir/sub/a.txt" gives "a.txt", "dir/" gives "", and a path without a slash is returned whole.
  return String(findLastSlash(start, findEndOfString(start)));
}

const char* File::findLastSlash(const char* start, const char* end) {
  for (const char* p = end; p > start; --p)
    if (p[-1] == '/') return p;
  return start;
}

const char* File::findEndOfString(const char* text) { return text + std::strlen(text); }

}  // namespace KESTO
