/*
 * Feeds strings-file text and raw bytes to the parser and compares the resulting key-to-text
 * tables. Most syntax rules sit in one table of cases that a parameterised test runs through, one
 * named test per row. The separate tests cover what happens before parsing, namely byte order
 * marks and UTF-16, then ill-formed bytes and reading from disk. Broken input costs the entries it
 * touches and does not fail the whole parse.
 */
#include <gtest/gtest.h>

#include "platform/foundation/StringsTable.h"
#include "platform/foundation/TextEncoding.h"
#include "support/TempDir.h"

namespace {

using fb::parseStringsTable;
using fb::StringsTable;

struct TableCase {
  const char* name;
  std::string text;
  StringsTable entries;
};

// An entry counts only once its semicolon is read. In the missing semicolon row, "a" = "b" is
// dropped at the end of its line and "c" is still read. Unicode escapes are UTF-16 units:
// \UD834\UDD1E joins into one four-byte UTF-8 character, while \UD834 alone becomes U+FFFD. Octal
// \101 is 65, the letter A.
const TableCase kCases[] = {
    {"one entry", R"("Scan" = "Scannen";)", {{"Scan", "Scannen"}}},
    {"blanks and line breaks around", "\n  \"a\"\t=\n\"b\"  ;\n", {{"a", "b"}}},
    {"no blanks", R"("a"="b";"c"="d";)", {{"a", "b"}, {"c", "d"}}},
    {"block and line comments",
     "/* header\n spanning lines */\n\"a\" = \"b\"; // trailing\n// \"x\" = \"y\";\n"
     "\"c\" /* inside */ = /* here */ \"d\" /* too */;",
     {{"a", "b"}, {"c", "d"}}},
    {"escapes", R"("k" = "q\" b\\ n\n t\t r\r";)", {{"k", "q\" b\\ n\n t\t r\r"}}},
    {"unicode escapes",
     R"("k" = "\U00E9\u7E41\UD834\UDD1E";)",
     {{"k", "\xC3\xA9\xE7\xB9\x81\xF0\x9D\x84\x9E"}}},
    {"lone surrogate escape", R"("k" = "\UD834x";)", {{"k", "\xEF\xBF\xBDx"}}},
    {"octal and other escapes", R"("k" = "\101\'\?";)", {{"k", "A'?"}}},
    {"unquoted key and value",
     "Scan = Scannen;\nkey_1.a-b = \"v\";",
     {{"Scan", "Scannen"}, {"key_1.a-b", "v"}}},
    {"key alone is its own value", R"("OK";)", {{"OK", "OK"}}},
    {"later entry wins", R"("a" = "1"; "a" = "2";)", {{"a", "2"}}},
    {"multi-line value", "\"a\" = \"line one\nline two\";", {{"a", "line one\nline two"}}},
    {"UTF-8 text kept",
     "\"\xE7\xB9\x81\xE9\xAB\x94\" = \"\xE4\xB8\xAD\";",
     {{"\xE7\xB9\x81\xE9\xAB\x94", "\xE4\xB8\xAD"}}},
    {"empty value", R"("a" = "";)", {{"a", ""}}},
    // Broken entries are skipped up to the end of their line; the rest is read.
    {"missing semicolon", "\"a\" = \"b\"\n\"c\" = \"d\";", {{"c", "d"}}},
    {"missing equals", "\"a\" \"b\";\n\"c\" = \"d\";", {{"c", "d"}}},
    {"stray text", "garbage here !\n\"c\" = \"d\";", {{"c", "d"}}},
    {"unclosed quote at the end", "\"c\" = \"d\";\n\"a\" = \"b;", {{"c", "d"}}},
    {"unclosed comment", "\"c\" = \"d\";\n/* no end", {{"c", "d"}}},
    {"backslash at the very end", "\"a\" = \"b\\", {}},
    {"empty text", "", {}},
    {"only a semicolon", ";\n\"c\" = \"d\";", {{"c", "d"}}},
};

class StringsTableCases : public ::testing::TestWithParam<TableCase> {};

TEST_P(StringsTableCases, Entries) {
  EXPECT_EQ(parseStringsTable(GetParam().text), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Table, StringsTableCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "multi-line value" becomes "multi_line_value". Two rows
                           // must not end up with the same name after this replacement.
                           std::string n = info.param.name;
                           // The cast matters because isalnum is undefined for negative char
                           // values.
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(StringsTable, EveryEncodingGivesTheSameEntries) {
  std::string utf8 = "/* c */\n\"Language\" = \"Sprache \xC3\xA9\";\n\"\xE4\xB8\xAD\" = \"x\";\n";
  StringsTable expected{{"Language", "Sprache \xC3\xA9"}, {"\xE4\xB8\xAD", "x"}};
  using fb::text::ByteOrder;
  // The UTF-16 forms are derived from the same UTF-8 text, so the four inputs differ only in
  // encoding and mark. Plain UTF-8 without a mark is the first of them.
  std::u16string units = fb::text::utf8ToUtf16(utf8);
  std::string encodings[] = {
      utf8,
      "\xEF\xBB\xBF" + utf8,
      "\xFF\xFE" + fb::text::utf16ToBytes(units, ByteOrder::LittleEndian),
      "\xFE\xFF" + fb::text::utf16ToBytes(units, ByteOrder::BigEndian),
  };
  for (const auto& bytes : encodings) EXPECT_EQ(parseStringsTable(bytes), expected);
}

TEST(StringsTable, HostileBytesNeverCrash) {
  // Ill-formed UTF-8, NUL bytes and odd-length UTF-16 read as far as they make sense.
  const char raw[] = "\"a\" = \"\xFF\";\n\"b\0\" = \"c\";\n\"d\" = \"e\";";
  // The length is given because the text holds a NUL after b, where a construction from the
  // pointer alone would stop. Subtracting one leaves out the literal's own terminator.
  std::string bytes(raw, sizeof raw - 1);
  StringsTable t = parseStringsTable(bytes);
  // The byte 0xFF cannot occur in UTF-8 and is replaced by U+FFFD, while its entry is kept.
  EXPECT_EQ(t.at("a"), "\xEF\xBF\xBD");
  EXPECT_EQ(t.at("d"), "e");
  // Five bytes: the little-endian mark, one complete unit holding a quote, and a single left-over
  // byte. The quote is never closed, so no entry results.
  EXPECT_EQ(parseStringsTable(std::string("\xFF\xFE\"\0", 5)), StringsTable{});
}

TEST(StringsTable, ReadFile) {
  fbtest::TempDir dir;
  fbtest::writeFile(dir.file("t.strings"), "\"a\" = \"b\";");
  EXPECT_EQ(fb::readStringsFile(dir.file("t.strings")), (StringsTable{{"a", "b"}}));
  // A missing file is nullopt, which a caller can tell from a file that holds no entries.
  EXPECT_EQ(fb::readStringsFile(dir.file("missing.strings")), std::nullopt);
}

}  // namespace
