/*
 * Tests VcfLineSource, which reads plain, BGZF or gzip text, judged by its content, and hands out
 * lines one by one as spans with a running line number. readLines collects every line and checks
 * the number after each call. The helpers write BGZF through htslib and plain gzip through the
 * gzip program. Failures are thrown as std::string naming the file. An optional length limit names
 * the file, the line and a given text.
 */
#include <htslib/bgzf.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ProgramRunner.h"
#include "tests/support/ScratchDirectory.h"
#include "genoprep/VcfLineSource.h"

using genoprep::VcfLineSource;
using KESTO::TextSpan;

namespace {

using testsupport::ProgramResult;
using testsupport::runProgram;
using testsupport::ScratchDirectory;

std::vector<std::string> readLines(const std::string& path) {
  VcfLineSource source(path.c_str());
  std::vector<std::string> lines;
  TextSpan line;
  while (source.nextLine(line)) {
    lines.emplace_back(line.begin, line.end);
    // Line numbers start at 1 and count the line just returned.
    EXPECT_EQ(source.lineNumber(), static_cast<long>(lines.size()));
  }
  return lines;
}

void writeBgzf(const std::string& path, const std::string& content) {
  BGZF* file = bgzf_open(path.c_str(), "w");
  // A fatal assertion in a void helper only leaves the helper; the calling test goes on.
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(bgzf_write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ASSERT_EQ(bgzf_close(file), 0);
}

// Plain gzip (one member, no BGZF blocks), as gzip itself writes it.
void writeGzip(const ScratchDirectory& directory, const std::string& name, const std::string& content) {
  std::string plain = directory.write(name + ".plain", content);
  ProgramResult result = runProgram({"gzip", "-c", plain});
  ASSERT_EQ(result.status, 0) << result.err;
  directory.write(name, result.out);
}

const char TEXT_WITH_NUL[] = "##a\r\n\n#CHROM\tx\r\nchr1\t1\0z\nlast line without newline";
// sizeof - 1 keeps the embedded NUL and drops only the terminator; building the string from the
// pointer alone would stop at the NUL.
const std::string TEXT(TEXT_WITH_NUL, sizeof TEXT_WITH_NUL - 1);
// Only \n splits lines. \r stays at the line ends, the NUL and the byte after it stay in one
// eight-byte line, and the unterminated last line is still returned.
const std::vector<std::string> LINES = {"##a\r", "", "#CHROM\tx\r", std::string("chr1\t1\0z", 8),
                                        "last line without newline"};

TEST(VcfLineSource, SplitsAtNewlinesOnly) {
  ScratchDirectory directory;
  EXPECT_EQ(readLines(directory.write("plain.vcf", TEXT)), LINES);
}

TEST(VcfLineSource, EmptyFileHasNoLines) {
  ScratchDirectory directory;
  EXPECT_TRUE(readLines(directory.write("empty.vcf", "")).empty());
  // A final newline ends a line but starts none, so "\n" gives one empty line, not two.
  EXPECT_EQ(readLines(directory.write("newline.vcf", "\n")), std::vector<std::string>{""});
}

TEST(VcfLineSource, BgzipAndGzipGiveTheSameLinesAsPlainText) {
  ScratchDirectory directory;
  writeBgzf(directory.file("in.vcf.gz"), TEXT);
  writeGzip(directory, "in.gz", TEXT);
  // Recognised by content: the name says nothing.
  writeBgzf(directory.file("in.txt"), TEXT);
  EXPECT_EQ(readLines(directory.file("in.vcf.gz")), LINES);
  EXPECT_EQ(readLines(directory.file("in.gz")), LINES);
  EXPECT_EQ(readLines(directory.file("in.txt")), LINES);
}

TEST(VcfLineSource, LinesLongerThanTheBufferAndManyBlocks) {
  ScratchDirectory directory;
  // 5 << 20 makes each long line five MiB, and the 200000 short lines after them spread the
  // content over many BGZF blocks.
  std::string longLine(5 << 20, 'x');
  std::string content;
  for (int i = 0; i < 3; ++i) content += longLine + std::to_string(i) + "\n";
  for (int i = 0; i < 200000; ++i) content += std::to_string(i) + "\n";
  writeBgzf(directory.file("long.vcf.gz"), content);
  std::vector<std::string> lines = readLines(directory.file("long.vcf.gz"));
  ASSERT_EQ(lines.size(), 200003u);
  EXPECT_EQ(lines[2], longLine + "2");
  EXPECT_EQ(lines[200002], "199999");
}

TEST(VcfLineSource, MissingFileNamesIt) {
  try {
    VcfLineSource source("/nonexistent/in.vcf");
    FAIL() << "no error";
  } catch (const std::string& message) {
    EXPECT_EQ(message, "Can't open file: /nonexistent/in.vcf");
  }
}

TEST(VcfLineSource, TruncatedGzipIsAReadError) {
  ScratchDirectory directory;
  std::string content;
  for (int i = 0; i < 100000; ++i) content += "chr1\t" + std::to_string(i * 7919 % 100003) + "\n";
  writeGzip(directory, "full.gz", content);
  std::string compressed = directory.read("full.gz");
  // Half of the gzip stream ends in the middle of the data, so reading must fail rather than end
  // quietly.
  std::string path = directory.write("cut.gz", compressed.substr(0, compressed.size() / 2));
  try {
    readLines(path);
    FAIL() << "no error";
  } catch (const std::string& message) {
    // rfind at position 0 checks that the message starts with this prefix, whatever detail
    // follows.
    EXPECT_EQ(message.rfind("Can't read file: " + path, 0), 0u) << message;
  }
}

}  // namespace

namespace {

std::string readUntilTooLong(const std::string& path, size_t maxBytes) {
  VcfLineSource source(path.c_str());
  // The second argument is the text that the error message ends with.
  source.limitLineLength(maxBytes, "the limit");
  TextSpan line;
  try {
    while (source.nextLine(line)) {
    }
  } catch (const std::string& message) {
    return message;
  }
  return "no error";
}

}  // namespace

TEST(VcfLineSource, LineLongerThanTheLimitNamesFileAndLine) {
  ScratchDirectory directory;
  std::string exact = directory.write("exact.vcf", "short\n0123456789\nlast012345");
  // A line of exactly ten bytes is within the limit, with or without a trailing newline.
  EXPECT_EQ(readUntilTooLong(exact, 10), "no error");
  std::string longLine = directory.write("long.vcf", "short\n0123456789A\n");
  EXPECT_EQ(readUntilTooLong(longLine, 10), longLine + ", line 2: the line is longer than the limit");
  std::string longLast = directory.write("last.vcf", "short\nshort\n0123456789A");
  EXPECT_EQ(readUntilTooLong(longLast, 10), longLast + ", line 3: the line is longer than the limit");
  // Far beyond the buffer: the reading stops within about a buffer of the limit.
  std::string huge = directory.write("huge.vcf", "short\n" + std::string(5 << 20, 'A') + "\n");
  EXPECT_EQ(readUntilTooLong(huge, 1000), huge + ", line 2: the line is longer than the limit");
}
