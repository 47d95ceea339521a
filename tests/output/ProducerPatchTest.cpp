/*
 * Tests the in-memory patch that replaces a PDF's producer text without changing the file's
 * length. The patch finds the word Producer, reads the object number after it, finds that object's
 * literal string and overwrites at most 34 bytes of it, logging each step. A table covers the
 * layouts it must accept or refuse, and a second test feeds it every prefix of one good file.
 */
#include "output/ProducerPatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies by range, so zero bytes survive in both directions; the expected files contain runs of
// them.
Bytes bytesOf(const std::string& s) {
  return Bytes(s.begin(), s.end());
}
std::string textOf(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

const std::string kHead = "%PDF-1.3\n2 0 obj\n<< /Producer 4 0 R >>\nendobj\n";
const std::string kProducer34 = "Feeder Bench PDF writer 1.00 / qpd";  // exactly 34 bytes
const std::string kLong = "Feeder Bench PDF writer 1.00 / qpdf with a long tail";

std::string object(const std::string& text) {
  return "4 0 obj\n(" + text + ")\nendobj\n";
}

struct Case {
  const char* name;
  std::string file;
  std::string model;
  bool patched;
  std::string expected;  // the whole file afterwards
  // Left empty when the row does not compare the log.
  std::vector<std::string> console;
};

TEST(ProducerPatch, Table) {
  // Built by count because appending the literal "\0" would add nothing: a C string ends at its
  // first zero.
  const std::string nul(1, '\0');
  // How the first row's numbers arise: kHead is 46 bytes long, with the P of Producer at offset 21
  // and the slash before it not counted. Up to 9 bytes after the following blank are read and cut
  // at the next blank, giving 4. Object 4 then starts at 46, right behind kHead. The log shows up
  // to 35 bytes of the old text, one more than can be overwritten, so the row with exactly 34
  // bytes also shows the closing parenthesis. "Beta 300" takes 8 bytes and 26 zeros fill the rest.
  const Case cases[] = {
      {"long text: model then zeros up to 34 bytes, the rest kept",
       kHead + object(kLong),
       "Beta 300",
       true,
       kHead + object("Beta 300" + std::string(26, '\0') + kLong.substr(34)),
       {"Bytes found at position 21", "fileByte = 4", "Bytes found at position 46",
        "fileByte2 = " + kLong.substr(0, 35)}},
      {"text of exactly 34 bytes",
       kHead + object(kProducer34),
       "Beta 300",
       true,
       kHead + object("Beta 300" + std::string(26, '\0')),
       {"Bytes found at position 21", "fileByte = 4", "Bytes found at position 46",
        "fileByte2 = " + kProducer34 + ")"}},
      {"short text: the model is cut at its parenthesis",
       kHead + object("qpdf"),
       "Beta 300",
       true,
       kHead + object("Beta"),
       {"Bytes found at position 21", "fileByte = 4", "Bytes found at position 46",
        "fileByte2 = qpdf)\nendobj\n"}},
      {"model longer than 34 bytes is cut at 34",
       kHead + object(kLong),
       "Model name that runs well past thirty-four bytes",
       true,
       kHead + object(std::string("Model name that runs well past thi") + kLong.substr(34)),
       {"Bytes found at position 21", "fileByte = 4", "Bytes found at position 46",
        "fileByte2 = " + kLong.substr(0, 35)}},
      {"parentheses and backslash of the model are escaped",
       kHead + object(kLong),
       "S (USB)\\",
       true,
       kHead + object("S \\(USB\\)\\\\" + std::string(23, '\0') + kLong.substr(34)),
       {"Bytes found at position 21", "fileByte = 4", "Bytes found at position 46",
        "fileByte2 = " + kLong.substr(0, 35)}},
      {"an escape that does not fit is left out",
       kHead + object("abcd"),
       "abc(",
       true,
       kHead + object("abc" + nul),
       {}},
      {"no Producer",
       "%PDF-1.3\n1 0 obj\n(text)\nendobj\n",
       "Beta",
       false,
       "%PDF-1.3\n1 0 obj\n(text)\nendobj\n",
       {"Bytes not found"}},
      {"referenced object missing",
       kHead + "5 0 obj\n(" + kLong + ")\n",
       "Beta",
       false,
       kHead + "5 0 obj\n(" + kLong + ")\n",
       {"Bytes found at position 21", "fileByte = 4", "Bytes not found"}},
      {"Producer at the very end of the file",
       "%PDF-1.3\n<< /Producer",
       "Beta",
       false,
       "%PDF-1.3\n<< /Producer",
       {"Bytes found at position 13", "fileByte = ", "Bytes not found"}},
      {"Producer with a few bytes after it",
       "xx/Producer 4",
       "Beta",
       false,
       "xx/Producer 4",
       {"Bytes found at position 3", "fileByte = 4", "Bytes not found"}},
      {"an empty object number matches nothing",
       "/Producer  0 R\n9 0 obj\n(" + kLong + ")",
       "Beta",
       false,
       "/Producer  0 R\n9 0 obj\n(" + kLong + ")",
       {"Bytes found at position 1", "fileByte = ", "Bytes not found"}},
      {"no blank among the 9 bytes",
       "/Producer 123456789\n",
       "Beta",
       false,
       "/Producer 123456789\n",
       {"Bytes found at position 1", "fileByte = 123456789", "Bytes not found"}},
      {"object not followed by a literal string",
       kHead + "4 0 obj\n<< /A 1 >>\nendobj\n",
       "Beta",
       false,
       kHead + "4 0 obj\n<< /A 1 >>\nendobj\n",
       {"Bytes found at position 21", "fileByte = 4", "Bytes not found"}},
      {"object at the very end of the file",
       kHead + "4 0 obj\n",
       "Beta",
       false,
       kHead + "4 0 obj\n",
       {"Bytes found at position 21", "fileByte = 4", "Bytes not found"}},
      {"text running to the end of the file",
       kHead + "4 0 obj\n(Feeder",
       "Beta 300",
       true,
       kHead + "4 0 obj\n(Beta 3",
       {}},
      {"'14 0 obj' is not object 4",
       kHead + "14 0 obj\n(other text)\n" + object(kLong),
       "Beta",
       true,
       kHead + "14 0 obj\n(other text)\n" +
           object("Beta" + std::string(30, '\0') + kLong.substr(34)),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = bytesOf(c.file);
    ProducerPatch result = patchPDFProducer(bytes, c.model);
    EXPECT_EQ(result.patched, c.patched);
    EXPECT_EQ(textOf(bytes), c.expected);
    // Holds for refused files as well as patched ones.
    EXPECT_EQ(bytes.size(), c.file.size());
    if (!c.console.empty()) {
      EXPECT_EQ(result.consoleLines, c.console);
    }
  }
}

TEST(ProducerPatch, EveryCutOfAFileIsHandledWithoutOverrun) {
  // Cut a producer file after every byte: each prefix is patched or refused, never read or
  // written past its end (the sanitizers watch), and keeps its length.
  const std::string full = kHead + object(kLong);
  for (std::size_t n = 0; n <= full.size(); ++n) {
    Bytes bytes = bytesOf(full.substr(0, n));
    // This model has 36 bytes, more than the 34 that can be written, so the end of the prefix, not
    // the end of the model, is what limits the write in the shorter cuts.
    ProducerPatch result = patchPDFProducer(bytes, "Beta 300 with a long model name here");
    EXPECT_EQ(bytes.size(), n);
    // Patched exactly when the object's opening parenthesis is inside the prefix.
    EXPECT_EQ(result.patched, n > full.find("4 0 obj\n(") + 8) << n;
  }
}

}  // namespace
