// Searchable PDF through the real program: a page of known text in the virtual feeder's image
// folder, scanned with the option on into the one-page and the multi-page PDF, in colour, grey
// and line art. The text layer must give back the words where they stand; the files must pass
// qpdf and pdfinfo and keep the producer the metadata rewrite patches; with the option off the
// files are what they always were.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "ocr/TextPage.h"

namespace {

using e2e::CliRun;
namespace fs = std::filesystem;

std::optional<std::string> runTool(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  return pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

std::string quoted(const std::string& path) {
  return "'" + path + "'";
}

// The words of a text, stripped of the punctuation around them.
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    while (!w.empty() && std::ispunct(static_cast<unsigned char>(w.back()))) w.pop_back();
    while (!w.empty() && std::ispunct(static_cast<unsigned char>(w.front()))) w.erase(0, 1);
    if (!w.empty()) words.push_back(w);
  }
  return words;
}

// How many of `expected` occur in `found`, each found word used once.
std::size_t wordsFound(const std::vector<std::string>& expected, std::vector<std::string> found) {
  std::size_t count = 0;
  for (const std::string& w : expected) {
    auto at = std::find(found.begin(), found.end(), w);
    if (at == found.end()) continue;
    found.erase(at);
    ++count;
  }
  return count;
}

// How many of `expected` occur in `found` in the same order (a greedy common subsequence).
std::size_t wordsInOrder(const std::vector<std::string>& expected,
                         const std::vector<std::string>& found) {
  std::size_t count = 0;
  auto from = found.begin();
  for (const std::string& w : expected) {
    auto at = std::find(from, found.end(), w);
    if (at == found.end()) continue;
    from = at + 1;
    ++count;
  }
  return count;
}

struct FoundBox {
  double xMin, yMin, xMax, yMax;
};

// Each word of page `page` with its box in points (origin top left), as pdftotext -bbox
// reports it.
std::multimap<std::string, FoundBox> wordBoxes(const std::string& pdf, int page) {
  std::multimap<std::string, FoundBox> boxes;
  auto html = runTool("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                      " " + quoted(pdf) + " -");
  if (!html) return boxes;
  static const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(html->begin(), html->end(), word), end; it != end; ++it) {
    const auto& m = *it;
    boxes.emplace(m[5].str(), FoundBox{std::stod(m[1].str()), std::stod(m[2].str()),
                                       std::stod(m[3].str()), std::stod(m[4].str())});
  }
  return boxes;
}

struct Case {
  std::string name;
  int format;
  int pixelType;  // 0 line art, 1 grey, 2 colour
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class SearchablePdf : public e2e::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    for (const char* tool : {"pdftotext", "pdfinfo", "qpdf"})
      ASSERT_TRUE(runTool(std::string("command -v ") + tool)) << tool << " is not installed";
    pages_ = tmp_.str() + "/pages";
    fs::create_directories(pages_);
    page_ = ocrtest::writeTextPage(pages_ + "/page1.png");
    feeder({{"ImageFolder", pages_}, {"XResolution", 300.0}, {"YResolution", 300.0}});
  }

  // Every word of the page that the file's page `page` gives back as text.
  void expectTextOf(const std::string& pdf, int page) {
    auto text = runTool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                        " " + quoted(pdf) + " -");
    ASSERT_TRUE(text) << pdf;
    std::vector<std::string> expected;
    for (const auto& w : page_.words) expected.push_back(w.text);
    const std::size_t found = wordsFound(expected, wordsOf(*text));
    EXPECT_GE(found * 100, expected.size() * 95)
        << found << " of " << expected.size() << " words on page " << page << ":\n"
        << *text;
    // The words stand in the file in reading order (the raw text follows the file's order).
    auto raw = runTool("pdftotext -raw -f " + std::to_string(page) + " -l " + std::to_string(page) +
                       " " + quoted(pdf) + " -");
    ASSERT_TRUE(raw);
    const std::size_t ordered = wordsInOrder(expected, wordsOf(*raw));
    EXPECT_GE(ordered * 100, expected.size() * 95) << ordered << " in order:\n" << *raw;
  }

  // A few words' boxes against where the page drew them.
  void expectBoxesOf(const std::string& pdf, int page, double pointsPerPixel) {
    auto boxes = wordBoxes(pdf, page);
    for (const char* probe : {"Invoice", "Monday", "Payment", "regards"}) {
      auto drawn = std::find_if(page_.words.begin(), page_.words.end(),
                                [&](const auto& w) { return w.text == probe; });
      ASSERT_NE(drawn, page_.words.end());
      auto [first, last] = boxes.equal_range(probe);
      ASSERT_NE(first, last) << probe << " has no box on page " << page;
      const FoundBox& b = first->second;
      const double tolerance = 3.0;  // points, about 12 pixels
      EXPECT_NEAR(b.xMin, drawn->left * pointsPerPixel, tolerance) << probe;
      EXPECT_NEAR(b.xMax, drawn->right * pointsPerPixel, tolerance) << probe;
      // The box covers its line: the ink lies inside it, and it is not much taller than a line.
      EXPECT_LE(b.yMin, drawn->top * pointsPerPixel + tolerance) << probe;
      EXPECT_GE(b.yMax, drawn->bottom * pointsPerPixel - tolerance) << probe;
      EXPECT_LT(b.yMax - b.yMin, 150 * pointsPerPixel) << probe;
    }
  }

  void expectValidPdf(const std::string& pdf, int pages) {
    EXPECT_TRUE(runTool("qpdf --check " + quoted(pdf))) << pdf;
    auto info = runTool("pdfinfo " + quoted(pdf));
    ASSERT_TRUE(info) << pdf;
    EXPECT_NE(info->find("Pages:           " + std::to_string(pages)), std::string::npos) << *info;
  }

  std::string pages_;
  ocrtest::TextPage page_;
};

class SearchableFormats : public SearchablePdf, public ::testing::WithParamInterface<Case> {};

TEST_P(SearchableFormats, TextLayerGivesBackTheWordsWhereTheyStand) {
  const Case& c = GetParam();
  const int pageCount = c.format == 4 ? 2 : 1;
  if (pageCount == 2) fs::copy_file(pages_ + "/page1.png", pages_ + "/page2.png");
  feeder({{"PixelType", std::int64_t(c.pixelType)}});
  CliRun r = run("feederbench-cli-e2", {"ocr", "on", "format", std::to_string(c.format), "folder",
                                        out_ + "/Scan", "scan", "state"});
  EXPECT_RAN(r);
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  const auto state = r.lastState();
  EXPECT_EQ(state["fields"]["profileSearchablePDF"], 1);
  // The progress counted the pages being recognised down to none.
  const std::vector<int> counts = state["presenter"]["recognitionCounts"];
  ASSERT_FALSE(counts.empty());
  EXPECT_GE(*std::max_element(counts.begin(), counts.end()), 1);
  EXPECT_EQ(counts.back(), 0);

  std::vector<std::string> files;
  for (int i = 1; i <= (c.format == 3 ? pageCount : 1); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Scan_%05d.pdf", i);
    files.push_back(name);
  }
  ASSERT_EQ(names(out_), files);
  const std::string pdf = out_ + "/" + files[0];
  expectValidPdf(pdf, pageCount);
  // The boxes scale with the page, 2480 pixels wide at 300 dpi whatever rounding its size had.
  auto info = runTool("pdfinfo " + quoted(pdf));
  ASSERT_TRUE(info);
  std::smatch size;
  ASSERT_TRUE(std::regex_search(*info, size, std::regex(R"(Page size: +([\d.]+) x ([\d.]+) pts)")));
  const double pageWidth = std::stod(size[1].str());
  EXPECT_NEAR(pageWidth, 2480 * 72.0 / 300, 1.0);
  for (int page = 1; page <= pageCount; ++page) {
    expectTextOf(pdf, page);
    expectBoxesOf(pdf, page, pageWidth / 2480);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, SearchableFormats,
                         ::testing::Values(Case{"OnePageColour", 3, 2}, Case{"OnePageGrey", 3, 1},
                                           Case{"OnePageLineArt", 3, 0},
                                           Case{"MultiPageColour", 4, 2},
                                           Case{"MultiPageGrey", 4, 1},
                                           Case{"MultiPageLineArt", 4, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SearchablePdf, OptionOffWritesTheFilesAsWithoutIt) {
  feeder({{"PixelType", std::int64_t(1)}});
  for (const char* format : {"3", "4"}) {
    const std::string plain = out_ + "/plain" + format;
    const std::string toggled = out_ + "/toggled" + format;
    CliRun a = run("feederbench-cli-e2", {"format", format, "folder", plain + "/Scan", "scan"});
    EXPECT_RAN(a);
    // On and off again, then saved and read back from the profile by a second run.
    CliRun b = run("feederbench-cli-e2", {"ocr", "on", "ocr", "off", "state"});
    EXPECT_RAN(b);
    EXPECT_EQ(b.lastState()["fields"]["profileSearchablePDF"], 0);
    CliRun c = run("feederbench-cli-e2", {"format", format, "folder", toggled + "/Scan", "scan"});
    EXPECT_RAN(c);
    ASSERT_EQ(names(plain), std::vector<std::string>{"Scan_00001.pdf"});
    ASSERT_EQ(names(toggled), std::vector<std::string>{"Scan_00001.pdf"});
    const std::string bytes = fbtest::readFile(plain + "/Scan_00001.pdf");
    EXPECT_EQ(bytes, fbtest::readFile(toggled + "/Scan_00001.pdf")) << "format " << format;
    EXPECT_EQ(bytes.find("/Font"), std::string::npos) << "format " << format;
    EXPECT_EQ(runTool("pdftotext " + quoted(plain + "/Scan_00001.pdf") + " -").value_or("x"), "\f");
  }
}

TEST_F(SearchablePdf, OptionIsRememberedPerUserAndModel) {
  CliRun on = run("feederbench-cli-e2", {"ocr", "on", "state"});
  EXPECT_RAN(on);
  auto item = on.lastState()["outlets"]["otherOptionItems"];
  ASSERT_EQ(item.size(), 2u);
  EXPECT_TRUE(item[1]["checked"]);
  CliRun again = run("feederbench-cli-e2", {"state"});
  EXPECT_RAN(again);
  EXPECT_EQ(again.lastState()["fields"]["profileSearchablePDF"], 1);
  EXPECT_TRUE(again.lastState()["outlets"]["otherOptionItems"][1]["checked"]);
  auto profile = fb::plist::readDictionaryFile(bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist");
  ASSERT_TRUE(profile);
  bool stored = false;
  for (const auto& [key, value] : *profile) {
    const fb::plist::Dictionary* entry = fb::plist::dictionaryFor(*profile, key);
    if (entry && key.find('/') != std::string::npos)
      stored = fb::plist::integerFor(*entry, "SearchablePDF") == 1;
  }
  EXPECT_TRUE(stored);
  CliRun bad = run("feederbench-cli-e2", {"ocr", "maybe"});
  EXPECT_EQ(bad.status, 2);
}

TEST_F(SearchablePdf, BatchCutShortKeepsItsPagesWithoutWaitingForTheirText) {
  for (const char* name : {"page2.png", "page3.png"})
    fs::copy_file(pages_ + "/page1.png", pages_ + "/" + name);
  feeder({{"PixelType", std::int64_t(1)}});
  // The second page fails as if nothing could be written: the batch stops after it, and so
  // does the recognition of the first page.
  CliRun r = run("feederbench-cli-e2",
                 {"ocr", "on", "format", "3", "folder", out_ + "/Scan", "scan", "state"},
                 {{"FEEDERBENCH_TEST_PAGE_FAULTS", "2:-1"}});
  EXPECT_STATUS(r, 4);  // a page was not saved
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoSaveImage"}));
  ASSERT_EQ(names(out_), std::vector<std::string>{"Scan_00001.pdf"});
  expectValidPdf(out_ + "/Scan_00001.pdf", 1);
  const std::vector<int> counts = r.lastState()["presenter"]["recognitionCounts"];
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), 0);
}

TEST_F(SearchablePdf, ProducerIsPatchedInTheEditionsThatStateTheScanner) {
  feeder({{"PixelType", std::int64_t(1)}});
  for (const std::string edition : {"2", "3"}) {
    for (const char* format : {"3", "4"}) {
      const std::string folder = out_ + "/e" + edition + "f" + format;
      CliRun r = run("feederbench-cli-e" + edition,
                     {"ocr", "on", "format", format, "folder", folder + "/Scan", "scan"});
      EXPECT_RAN(r);
      const std::string pdf = folder + "/Scan_00001.pdf";
      expectValidPdf(pdf, 1);
      const std::string bytes = fbtest::readFile(pdf);
      EXPECT_NE(bytes.find("/Font"), std::string::npos) << pdf << " has no text layer";
      // The producer names the scanner's model, without its maker.
      EXPECT_NE(bytes.find("(Virtual Feeder"), std::string::npos) << pdf;
      EXPECT_EQ(r.err.find("Bytes not found"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
