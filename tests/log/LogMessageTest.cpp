/*
 * Fixes the text of a log message and the bytes of a finished record. buildLogMessage() puts the
 * status and return value before the name and any data after it; encodeLogRecord() joins such a
 * text to a time stamp and gives the bytes that go into the log file. Neither test needs a log
 * object or a file.
 */
#include <gtest/gtest.h>

#include "log/LogMessage.h"

namespace {

using fblog::buildLogMessage;
using fblog::LogData;

struct MessageCase {
  const char* name;
  const char* status;
  std::int32_t functionReturn;
  LogData data;
  std::int32_t type;
  const char* expected;
};

TEST(LogMessage, PatternTable) {
  // Integer data of -1 means no data, and text counts as data only with type 1. An empty status
  // without data leaves the bare name and drops the number; with data the number returns, as in "
  // 3: empty status with data : 9". The status is followed by a blank of its own, so "In " gives
  // two before the 1.
  const MessageCase cases[] = {
      {"GetImageFromImageBuffer", "In ", 1, -1, 0, "In  1: GetImageFromImageBuffer"},
      {"GetImageFromImageBuffer", "Out", 1, -1, 0, "Out 1: GetImageFromImageBuffer"},
      {"GetImageFromImageFolder", "freeMem < 50M", 1, -1, 0,
       "freeMem < 50M 1: GetImageFromImageFolder"},
      {"FitlSizeImage.x", "   ", 412, -1, 0, "    412: FitlSizeImage.x"},
      {"scan", "iNextImage = ", -5, -1, 0, "iNextImage =  -5: scan"},
      {"DS Path", "   ", 1, "/a/b.ds", 1, "    1: DS Path : /a/b.ds"},
      {"bare", "", 1, -1, 0, "bare"},
      {"data seven", "In", 1, 7, 0, "In 1: data seven : 7"},
      {"type two is type zero", "In", 1, 7, 2, "In 1: type two is type zero : 7"},
      {"type two without data", "", 3, -1, 2, "type two without data"},
      {"empty status with data", "", 3, 9, 0, " 3: empty status with data : 9"},
      {"text with empty status", "", 2, "t", 1, " 2: text with empty status : t"},
      // Only the low 32 bits of the data count: 2^32 - 1 is -1, so it means no data.
      {"low bits minus one", "In", 1, std::int64_t{0xFFFFFFFF}, 0, "In 1: low bits minus one"},
      {"low bits five", "In", 1, std::int64_t{0x100000005}, 0, "In 1: low bits five : 5"},
      {"integer data as text", "   ", 1, 12, 1, "    1: integer data as text : 12"},
      {"text without type one is no data", "In", 1, "ignored", 0,
       "In 1: text without type one is no data"},
      {"percent signs stay", "%d%@", 1, "%s", 1, "%d%@ 1: percent signs stay : %s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(buildLogMessage(c.name, c.status, c.functionReturn, c.data, c.type), c.expected)
        << c.name;
}

TEST(LogMessage, RecordBytesAreUtf16LittleEndianWithItsOwnMark) {
  std::string record = fblog::encodeLogRecord("09:05:03.007", "In  1: Get");
  std::string text = "09:05:03.007 ==> In  1: Get\n";
  std::string expected("\xFF\xFE", 2);
  // An ASCII character becomes its own byte followed by a zero byte, so "0" is 30 00.
  for (char c : text) {
    expected.push_back(c);
    expected.push_back('\0');
  }
  EXPECT_EQ(record, expected);
}

TEST(LogMessage, RecordOfTextBeyondAsciiUsesSurrogatePairs) {
  // "é" is U+00E9; "𝄞" is U+1D11E, the pair D834 DD1E.
  std::string record = fblog::encodeLogRecord("00:00:00.000", "\xC3\xA9\xF0\x9D\x84\x9E");
  // The stamp has 12 characters and " ==> " has 5, at two bytes each after the two-byte mark, so
  // the text starts at byte 36.
  std::string tail = record.substr(2 + 2 * 17);  // mark, stamp and " ==> "
  // The length of 8 is given because the literal contains zero bytes and would otherwise end after
  // E9.
  EXPECT_EQ(tail, std::string("\xE9\x00\x34\xD8\x1E\xDD\x0A\x00", 8));
}

}  // namespace
