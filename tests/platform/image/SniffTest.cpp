// Formats are told by their first bytes only.

#include <gtest/gtest.h>

#include <string>

#include "platform/image/ImageSource.h"

using namespace fb::image;

TEST(Sniff, FormatsAreToldByTheirFirstBytes) {
  struct Case {
    // A string built from a plain literal ends at its first zero byte, so the BMP case holds just
    // three bytes. The TIFF signatures contain a zero that matters and therefore give their
    // length.
    std::string bytes;
    // TIFF states its byte order first: after MM the 42 ('*') must be stored high byte first, so
    // "MM*\0" is refused. The '+' is 43, the number of BigTIFF.
    Format format;
  } cases[] = {
      {"BM\x36\0\0\0", Format::BMP},
      {"\xFF\xD8\xFF\xE0", Format::JPEG},
      {"\xFF\xD8\xFE", Format::Unknown},
      {"\x89PNG\r\n\x1A\n", Format::PNG},
      {"\x89PNG\r\n", Format::Unknown},
      {"GIF87a", Format::GIF},
      {"GIF89a", Format::GIF},
      {"GIF8", Format::Unknown},
      {std::string("II*\0", 4), Format::TIFF},
      {std::string("MM\0*", 4), Format::TIFF},
      {std::string("II+\0", 4), Format::TIFF},
      {std::string("MM*\0", 4), Format::Unknown},
      {"%PDF-1.4", Format::PDF},
      {" %PDF-1.4", Format::Unknown},
      {"B", Format::Unknown},
      {"", Format::Unknown},
  };
  for (const auto& c : cases) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    EXPECT_EQ(sniffFormat(p, c.bytes.size()), c.format) << c.bytes;
  }
  // The size claims ten bytes, so the null pointer itself has to be checked before anything is
  // read.
  EXPECT_EQ(sniffFormat(nullptr, 10), Format::Unknown);
}

TEST(Sniff, FormatNames) {
  struct Case {
    Format f;
    std::string name;
  } cases[] = {{Format::BMP, "BMP"},        {Format::JPEG, "JPEG"}, {Format::PNG, "PNG"},
               {Format::GIF, "GIF"},        {Format::TIFF, "TIFF"}, {Format::PDF, "PDF"},
               {Format::Unknown, "Unknown"}};
  // The expected name is a std::string, so the comparison is by characters and not by pointer.
  for (const auto& c : cases) EXPECT_EQ(formatName(c.f), c.name);
}
