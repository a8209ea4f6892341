#include "genoprep/BufferedTextFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <unistd.h>

#include "KESTO/FileError.h"

namespace genoprep {

namespace {

constexpr size_t BUFFER_SIZE = size_t(1) << 20;
constexpr size_t LONGEST_NUMBER = 64;

}  // namespace

// Built at compile time: no order of static initialisation to worry about.
constexpr std::array<BufferedTextFile::ShortText, 1001> BufferedTextFile::makePerMilleTexts() {
  std::array<BufferedTextFile::ShortText, 1001> texts{};
  for (int value = 0; value <= 1000; ++value) {
    char digits[4] = {};
    int length = 0;
    int rest = value;
    do {
      digits[length++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest > 0);
    for (int i = 0; i < length; ++i) texts[value].text[i] = digits[length - 1 - i];
    texts[value].length = static_cast<unsigned char>(length);
  }
  return texts;
}

const std::array<BufferedTextFile::ShortText, 1001> BufferedTextFile::PER_MILLE_TEXTS = makePerMilleTexts();

BufferedTextFile::BufferedTextFile(const KESTO::String& path)
    : path(path), file(nullptr), buffer(BUFFER_SIZE), used(0) {
  errno = 0;
  file = std::fopen(path.c_str(), "w");
  if (!file) throw KESTO::fileError(KESTO::FileAction::Create, path, errno);
  // Our buffer is the only one: what flush has not written is never written, which discard needs.
  std::setvbuf(file, nullptr, _IONBF, 0);
}

BufferedTextFile::~BufferedTextFile() {
  if (file) std::fclose(file);
}

void BufferedTextFile::writeLong(const char* text, size_t length) {
  flush();
  if (length > buffer.size()) buffer.resize(length);
  std::memcpy(buffer.data() + used, text, length);
  used += length;
}

void BufferedTextFile::writeInt(int value) {
  if (used + LONGEST_NUMBER > buffer.size()) flush();
  char digits[16];
  int count = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) buffer[used++] = '-';
  while (count > 0) buffer[used++] = digits[--count];
}

void BufferedTextFile::writeDouble(double value) {
  // Whole numbers below a million print as their digits in %g; the per-mille
  // values are all of that kind.
  if (value >= 0.0 && value < 1e6) {
    int whole = static_cast<int>(value);
    if (whole == value && !std::signbit(value)) {
      writeInt(whole);
      return;
    }
  }
  if (used + LONGEST_NUMBER > buffer.size()) flush();
  used += static_cast<size_t>(std::snprintf(buffer.data() + used, LONGEST_NUMBER, "%g", value));
}

void BufferedTextFile::flush() {
  errno = 0;
  if (used > 0 && std::fwrite(buffer.data(), 1, used, file) != used) {
    throw KESTO::fileError(KESTO::FileAction::Write, path, errno);
  }
  used = 0;
}

void BufferedTextFile::close() {
  if (!file) return;
  flush();
  std::FILE* closing = file;
  file = nullptr;
  errno = 0;
  if (std::fclose(closing) != 0) throw KESTO::fileError(KESTO::FileAction::Write, path, errno);
}

void BufferedTextFile::discard() {
  used = 0;
  if (!file) return;
  // The stream has no buffer of its own, so nothing is written after the truncation. A pipe or a
  // device cannot be emptied, and its failure to be is of no concern.
  bool emptied = ftruncate(fileno(file), 0) == 0;
  static_cast<void>(emptied);
  std::fclose(file);
  file = nullptr;
}

}  // namespace genoprep
