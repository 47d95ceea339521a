// A user locale with a decimal comma changes no byte of any file we write. Its own program:
// it changes the process-wide locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>
#include <sstream>

#include "ImageTestSupport.h"
#include "platform/image/Codec.h"
#include "platform/image/Metadata.h"
#include "support/TempDir.h"

using namespace fb::image;
using imgtest::Bytes;

namespace {

struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Every kind of file this library writes, from the same pages.
std::vector<std::string> writeEverything(const fbtest::TempDir& dir) {
  auto line = imgtest::makePage(41, 30, 1);
  auto grey = imgtest::makePage(33, 20, 8);
  auto colour = imgtest::makePage(29, 17, 24);
  std::vector<std::string> out;
  for (const Bitmap* page : {line.get(), grey.get(), colour.get()}) {
    out.push_back(
        imgtest::toString(*imgtest::encodeAs(Format::JPEG, *page, 299.6, 150.4, {.quality = 25})));
    out.push_back(imgtest::toString(*imgtest::encodeAs(Format::PNG, *page, 299.6, 150.4)));
    out.push_back(imgtest::toString(*imgtest::encodeAs(Format::GIF, *page)));
  }
  const EncodePage pages[] = {{line.get(), 299.6, 150.4, "Alpha ", "Beta 300"},
                              {grey.get(), 72.5, 1200.25, "", ""},
                              {colour.get(), 0.5, 333.333, "Gamma ", "Delta 1,5"}};
  out.push_back(
      imgtest::toString(*encode(Format::TIFF, pages, {.compression = TiffCompression::LZW})));
  out.push_back(
      imgtest::toString(*encode(Format::TIFF, pages, {.compression = TiffCompression::None})));

  std::string jpg = dir.file("page.jpg"), tif = dir.file("page.tif");
  fbtest::writeFile(jpg, out[6]);
  fbtest::writeFile(tif, out[9]);
  EXPECT_TRUE(writeMakeModel(jpg, "Alpha ", "Beta 300"));
  EXPECT_TRUE(writeMakeModel(tif, "Alpha ", "Beta 300"));
  out.push_back(fbtest::readFile(jpg));
  out.push_back(fbtest::readFile(tif));
  return out;
}

}  // namespace

TEST(Locale, ADecimalCommaChangesNoWrittenByte) {
  fbtest::TempDir dir;
  const auto plain = writeEverything(dir);

  const std::locale previousGlobal;
  const std::string previousC = std::setlocale(LC_ALL, nullptr);
  // The C library's own formatting follows a real comma locale where one is installed; the C++
  // streams follow the global locale, given a comma here in any case.
  bool realLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  if (!realLocale) std::setlocale(LC_ALL, "C.UTF-8");
  std::locale::global(std::locale(std::locale(), new CommaDecimal));

  std::ostringstream probe;
  probe << 1.5;
  EXPECT_EQ(probe.str(), "1,5");  // the stage is really set
  if (realLocale) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1,5");
  }
  const auto comma = writeEverything(dir);

  std::locale::global(previousGlobal);
  std::setlocale(LC_ALL, previousC.c_str());

  ASSERT_EQ(comma.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(comma[i] == plain[i]) << "file " << i;
}
