// The invisible text layer: words as UTF-16 codes, each run placed and stretched to its box,
// the glyph-less font a well-formed TrueType program, and a page with a layer that text
// extraction reads while a page without one is written byte for byte as before.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/TextLayerContent.h"
#include "support/TempDir.h"

namespace {

using fb::pdf::PdfDocument;
using fb::pdf::TextLayer;

std::optional<std::string> runTool(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  return pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

TEST(TextLayer, WordsBecomeUtf16Codes) {
  const std::pair<std::string, std::string> cases[] = {
      {"Hi", "00480069"},
      {"\xC3\xA9", "00E9"},              // é
      {"\xE2\x82\xAC", "20AC"},          // €
      {"\xE4\xB8\xAD", "4E2D"},          // 中
      {"\xF0\x9D\x84\x9E", "D834DD1E"},  // U+1D11E, a surrogate pair
      {"a\xFF"
       "b",
       "0061FFFD0062"},                  // a byte that starts nothing
      {"\xC3", "FFFD"},                  // cut short
      {"\xC0\xAF", "FFFDFFFD"},          // overlong
      {"\xED\xA0\x80", "FFFDFFFDFFFD"},  // an encoded surrogate
  };
  for (const auto& [utf8, hex] : cases) EXPECT_EQ(fb::pdf::utf16Hex(utf8), hex) << hex;
}

TEST(TextLayer, EachWordIsPlacedAndStretchedToItsBox) {
  // 1000 × 500 pixels on a page of 100 × 50 points: 0.1 point per pixel.
  TextLayer layer{1000, 500, {}};
  layer.words.push_back({"Hi", 100, 100, 300, 200});    // 20 × 10 points, bottom at 20 pt
  layer.words.push_back({"", 0, 0, 10, 10});            // no text
  layer.words.push_back({"flat", 400, 100, 400, 200});  // no width
  layer.words.push_back({"a", 500, 450, 510, 500});     // at the page's foot
  layer.words.push_back({"b", 530, 450, 540, 500});     // the same line, 2 points further
  EXPECT_EQ(fb::pdf::textLayerContent(layer, 100, 50, "/F"),
            "BT\n3 Tr\n"
            "/F 10 Tf\n200 Tz\n1 0 0 1 10 30 Tm\n<00480069> Tj\n"
            "/F 5 Tf\n40 Tz\n1 0 0 1 50 0 Tm\n<0061> Tj\n80 Tz\n<0020> Tj\n"
            "/F 5 Tf\n40 Tz\n1 0 0 1 53 0 Tm\n<0062> Tj\n"
            "ET\n");
  layer.words.erase(layer.words.begin());
  layer.words.erase(layer.words.begin() + 2, layer.words.end());
  EXPECT_EQ(fb::pdf::textLayerContent(layer, 100, 50, "/F"), "");
  EXPECT_EQ(fb::pdf::textLayerContent(TextLayer{}, 100, 50, "/F"), "");
}

TEST(TextLayer, GlyphlessFontIsAWellFormedTrueType) {
  const std::vector<std::uint8_t> font = fb::pdf::glyphlessTrueType();
  ASSERT_GE(font.size(), 12u);
  auto u16 = [&](std::size_t at) { return unsigned(font[at] << 8 | font[at + 1]); };
  auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) << 16 | u16(at + 2); };
  EXPECT_EQ(u32(0), 0x00010000u);
  const unsigned tables = u16(4);
  std::string previous;
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < font.size(); i += 4) sum += u32(i);
  EXPECT_EQ(sum, 0xB1B0AFBAu);  // the head table's adjustment makes the whole font add up
  for (unsigned t = 0; t < tables; ++t) {
    const std::size_t entry = 12 + 16 * t;
    const std::string tag(font.begin() + entry, font.begin() + entry + 4);
    EXPECT_LT(previous, tag);  // sorted
    previous = tag;
    const std::uint32_t offset = u32(entry + 8), length = u32(entry + 12);
    EXPECT_EQ(offset % 4, 0u) << tag;
    EXPECT_LE(offset + length, font.size()) << tag;
    std::uint32_t tableSum = 0;
    for (std::size_t i = offset; i < offset + ((length + 3) & ~3u); i += 4) tableSum += u32(i);
    if (tag != "head") {
      EXPECT_EQ(tableSum, u32(entry + 4)) << tag;
    }
  }
  EXPECT_EQ(previous, "post");
}

// A 200 × 100 grey page of 100 × 50 points.
void addPage(PdfDocument& document) {
  std::vector<std::uint8_t> grey(200 * 100, 255);
  fb::pdf::RawPixels pixels{grey.data(), 200, 100, 8, 200};
  ASSERT_TRUE(document.insertRawPage(document.pageCount(), pixels, 100, 50));
}

TEST(TextLayer, PageWithALayerIsSearchableAndOneWithoutIsUnchanged) {
  PdfDocument plain, empty, searchable;
  for (PdfDocument* d : {&plain, &empty, &searchable}) {
    addPage(*d);
    addPage(*d);
  }
  ASSERT_TRUE(empty.setTextLayer(0, TextLayer{200, 100, {}}));
  EXPECT_FALSE(empty.setTextLayer(2, TextLayer{}));
  TextLayer layer{200, 100, {{"Hello", 20, 20, 80, 40}, {"w\xC3\xB6rld", 90, 20, 150, 40}}};
  ASSERT_TRUE(searchable.setTextLayer(1, layer));
  auto plainBytes = plain.write();
  auto emptyBytes = empty.write();
  auto searchableBytes = searchable.write();
  ASSERT_TRUE(plainBytes && emptyBytes && searchableBytes);
  EXPECT_EQ(*emptyBytes, *plainBytes);
  const std::string bytes(searchableBytes->begin(), searchableBytes->end());
  EXPECT_EQ(bytes.find("/Type0"), bytes.rfind("/Type0"));  // the font once, not per page
  // The producer keeps its indirect layout for the in-place rewrite.
  EXPECT_NE(bytes.find("/Producer "), std::string::npos);

  fbtest::TempDir dir;
  const std::string path = dir.str() + "/searchable.pdf";
  fbtest::writeFile(path, bytes);
  QPDF pdf;
  pdf.processFile(path.c_str());
  auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_FALSE(pages[0].getAttribute("/Resources", false).hasKey("/Font"));
  QPDFObjectHandle font =
      pages[1].getAttribute("/Resources", false).getKey("/Font").getKey("/FbText");
  EXPECT_EQ(font.getKey("/Subtype").getName(), "/Type0");
  EXPECT_EQ(font.getKey("/Encoding").getName(), "/Identity-H");

  auto check = runTool("qpdf --check '" + path + "'");
  EXPECT_TRUE(check) << check.value_or("");
  auto fonts = runTool("pdffonts -l 2 '" + path + "'");
  ASSERT_TRUE(fonts);
  EXPECT_NE(fonts->find("GlyphLessFont"), std::string::npos) << *fonts;
  EXPECT_EQ(fonts->find("rror"), std::string::npos) << *fonts;
  auto text = runTool("pdftotext -f 2 -l 2 '" + path + "' -");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "Hello w\xC3\xB6rld\n\n\f");
  auto first = runTool("pdftotext -f 1 -l 1 '" + path + "' -");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, "\f");
}

}  // namespace
