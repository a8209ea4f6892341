/*
 * Checks KESTO::File in a scratch directory: binary records of values and length-prefixed strings,
 * reads past the end and damaged lengths, line reading, open errors thrown as String messages,
 * printing and seeking, and the static helpers for existence, directory listing, file names, mkdir
 * and copy, with names holding shell characters taken literally.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KESTO/File.h"
#include "tests/support/ScratchDirectory.h"

using KESTO::File;
using KESTO::String;

namespace {

class FileTest : public testing::Test {
protected:
  // Names a file inside the scratch directory.
  String path(const std::string& name) const { return String(scratch.file(name)); }

  void writeRaw(const std::string& name, const std::string& content) const { scratch.write(name, content); }

  std::string readRaw(const std::string& name) const { return scratch.read(name); }

  testsupport::ScratchDirectory scratch;
  const std::string dir = scratch.path();
};

// The text a File construction threw, or "" when it opened.
std::string openError(const String& name, const String& mode) {
  try {
    File file(name, mode);
  } catch (const String& error) {
    return error;
  }
  return "";
}

}  // namespace

TEST_F(FileTest, BinaryRoundTrip) {
  {
    File out(path("data.bin"), "w");
    EXPECT_TRUE(out.write(String("abc")));
    // Each value is written in its in-memory size; the C string goes as an 8-byte length and its
    // bytes.
    out << 'c' << static_cast<short>(-2) << 123456 << -9876543210L << 0.5f << 2.25 << "text";
    EXPECT_TRUE(out.write(static_cast<unsigned char>(200)));
  }
  std::string raw = readRaw("data.bin");
  EXPECT_EQ(raw.substr(0, 11), std::string("\3\0\0\0\0\0\0\0abc", 11));  // 8-byte length, then the bytes
  // 11 for "abc", then 1 + 2 + 4 + 8 + 4 + 8, 12 for "text" and 1 for the byte: 51 bytes.
  EXPECT_EQ(raw.size(), 11u + 1 + 2 + 4 + 8 + 4 + 8 + (8 + 4) + 1);

  File in(path("data.bin"), "r");
  EXPECT_EQ(in.getSize(), static_cast<long>(raw.size()));
  EXPECT_EQ(in.readString(), "abc");
  char c;
  short s;
  int i;
  long l;
  float f;
  double d;
  String text;
  in >> c >> s >> i >> l >> f >> d >> text;
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(s, -2);
  EXPECT_EQ(i, 123456);
  EXPECT_EQ(l, -9876543210L);
  EXPECT_EQ(f, 0.5f);
  EXPECT_EQ(d, 2.25);
  EXPECT_EQ(text, "text");
  EXPECT_EQ(in.readByte(), 200);
  EXPECT_EQ(in.readInt(), 0);  // past the end
}

TEST_F(FileTest, StringRecordsWithANul) {
  {
    File out(path("nul.bin"), "w");
    for (int copy = 0; copy < 4; ++copy) out.write(String("a\0b", 3));
  }
  File in(path("nul.bin"), "r");
  EXPECT_EQ(in.readString(), String("a\0b", 3));
  String target;
  // The next reads stop at the NUL: readString into a target and readStringPtr give "a",
  // readCharString the 3 bytes plus a closing NUL.
  in.readString(target);
  EXPECT_EQ(target, "a");
  std::unique_ptr<String> pointer(in.readStringPtr());
  EXPECT_EQ(*pointer, "a");
  std::unique_ptr<char[]> chars(in.readCharString());
  EXPECT_EQ(std::string(chars.get(), 4), std::string("a\0b\0", 4));
}

TEST_F(FileTest, DamagedStringLengthReadsOnlyWhatIsThere) {
  // A length field of 2147483392 with only 3 bytes after it: the read returns those 3.
  long huge = 0x7fffff00;
  writeRaw("damaged.bin", std::string(reinterpret_cast<const char*>(&huge), 8) + "xyz");
  File in(path("damaged.bin"), "r");
  EXPECT_EQ(in.readString(), "xyz");
  EXPECT_EQ(in.readString(), "");  // nothing left
}

TEST_F(FileTest, GetlineLongLinesAndTheLastLine) {
  const std::string longLine(3000, 'x');
  const std::string chunkLine(1024, 'y');  // its newline starts the next chunk
  // The carriage return stays in the first line; only a newline ends a line.
  writeRaw("lines.txt", "first\r\n" + longLine + "\n" + chunkLine + "\nlast");
  File in(path("lines.txt"), "r");
  EXPECT_EQ(in.getline(), "first\r");
  EXPECT_EQ(in.getline(), longLine);
  EXPECT_EQ(in.getline(), chunkLine);
  EXPECT_EQ(in.getline(), "last");
  EXPECT_TRUE(in.eof());
  // After the end, getline gives an empty string.
  EXPECT_EQ(in.getline(), "");
}

TEST_F(FileTest, CountLinesCountsTheReadsUntilTheEnd) {
  // Each getline until the end counts, the empty read after a final newline too: "a\nb\n" gives 3
  // and an empty file 1.
  const struct {
    const char* content;
    long count;
  } cases[] = {{"a\nb\n", 3}, {"a\nb", 2}, {"", 1}};
  for (const auto& c : cases) {
    writeRaw("count.txt", c.content);
    File in(path("count.txt"), "r");
    EXPECT_EQ(in.countLines(), c.count) << c.content;
  }
}

TEST_F(FileTest, OpenFailuresNameTheFile) {
  // Only the "w" failure says "write"; "r" and "a" say "open".
  EXPECT_EQ(openError(path("x.txt"), "r"), "Cannot open file: \"" + dir + "/x.txt\"");
  EXPECT_EQ(openError(path("missing/y.txt"), "w"), "Cannot write file: \"" + dir + "/missing/y.txt\"");
  EXPECT_EQ(openError(path("missing/y.txt"), "a"), "Cannot open file: \"" + dir + "/missing/y.txt\"");

  File file;
  EXPECT_FALSE(file.isOpen());
  // open returns false instead of throwing; "w" then creates the file.
  EXPECT_FALSE(file.open(path("x.txt"), "r"));
  EXPECT_TRUE(file.open(path("x.txt"), "w"));
  EXPECT_TRUE(file.isOpen());
  file.close();
  EXPECT_FALSE(file.isOpen());
}

TEST_F(FileTest, PrintAndPositioning) {
  {
    File out(path("print.txt"), "w");
    // print stops the String at its NUL, writing only "ab".
    out.print(String("ab\0zz", 5));
    out.print("cd\n");
  }
  EXPECT_EQ(readRaw("print.txt"), "abcd\n");

  File in(path("print.txt"), "r");
  // seek moves to an absolute offset: 2 lands after "ab".
  EXPECT_TRUE(in.seek(2));
  EXPECT_EQ(in.getPosition(), 2);
  EXPECT_EQ(in.getline(), "cd");
  in.rewind();
  EXPECT_EQ(in.getline(), "abcd");
  try {
    in.print("x");  // a stream opened for reading refuses writes
    ADD_FAILURE() << "no error";
  } catch (const String& error) {
    EXPECT_EQ(error, "Error printing into file in KESTO::File::print()");
  }
}

TEST_F(FileTest, ExistsAndFileList) {
  writeRaw("a", "1");
  writeRaw("b", "2");
  EXPECT_TRUE(File::exists(dir));
  EXPECT_TRUE(File::exists(path("a")));
  EXPECT_FALSE(File::exists(path("c")));

  KESTO::Vector<String> names;
  ASSERT_TRUE(File::getFileList(dir, names));
  std::vector<std::string> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end());
  // The list includes "." and ".."; it is sorted here because the listing order is not fixed.
  EXPECT_EQ(sorted, (std::vector<std::string>{".", "..", "a", "b"}));
  EXPECT_FALSE(File::getFileList(path("c"), names));
}

TEST(FileNames, FilenameWithoutPath) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"/a/b/c.txt", "c.txt"}, {"c.txt", "c.txt"}, {"/a/b/", ""}, {"", ""}, {"/x", "x"}};
  for (const auto& c : cases) EXPECT_EQ(File::getFilenameNoPath(c.path), c.name) << c.path;
  const char text[] = "ab";
  EXPECT_EQ(File::findEndOfString(text), text + 2);
}

TEST_F(FileTest, MkdirCreatesParentsAndTakesThePathLiterally) {
  File::mkdir(path("p/q/r"));
  EXPECT_TRUE(std::filesystem::is_directory(path("p/q/r")));
  File::mkdir(path("p/q/r"));  // existing already: nothing happens
  EXPECT_TRUE(std::filesystem::is_directory(path("p/q/r")));

  // Semicolons, blanks and $( ) stay part of one directory name; the touch commands in it never
  // run.
  const std::string tricky = path("x y; touch " + dir + "/pwned $(touch " + dir + "/pwned2)");
  File::mkdir(tricky);
  EXPECT_TRUE(std::filesystem::is_directory(tricky));
  EXPECT_FALSE(File::exists(path("pwned")));
  EXPECT_FALSE(File::exists(path("pwned2")));
}

TEST_F(FileTest, CopyAnswersWhetherItCopied) {
  writeRaw("source file.txt", "new");
  writeRaw("old.txt", "old contents");
  // A blank in the source name is taken literally too.
  EXPECT_TRUE(File::copy(path("source file.txt"), path("copy.txt")));
  EXPECT_EQ(readRaw("copy.txt"), "new");
  EXPECT_TRUE(File::copy(path("source file.txt"), path("old.txt")));  // overwritten
  EXPECT_EQ(readRaw("old.txt"), "new");

  File::mkdir(path("into"));
  // Copying into a directory keeps the source's name.
  EXPECT_TRUE(File::copy(path("source file.txt"), path("into")));
  EXPECT_EQ(readRaw("into/source file.txt"), "new");

  EXPECT_FALSE(File::copy(path("absent.txt"), path("other.txt")));
  EXPECT_FALSE(File::exists(path("other.txt")));
  EXPECT_FALSE(File::copy(path("into"), path("dir-copy")));  // a directory is not copied
  // A target in a missing directory fails.
  EXPECT_FALSE(File::copy(path("old.txt"), path("no/such/dir/x.txt")));

  const std::string tricky = "t; touch pwned";  // no slash: one plain name
  EXPECT_TRUE(File::copy(path("source file.txt"), path(tricky)));
  EXPECT_EQ(readRaw(tricky), "new");
  EXPECT_FALSE(File::exists(path("pwned")));
  // Nor does it appear in the current directory.
  EXPECT_FALSE(File::exists("pwned"));
}
