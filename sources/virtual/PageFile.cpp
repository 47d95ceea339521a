/*
 * Stores one rendered page as a BMP or TIFF file. For BMP, a header is built and checked first,
 * then rows are pulled from the page one at a time, adapted to the format and written, and a final
 * commit completes the file. For TIFF, the whole encoded file is made in memory before anything is
 * written. Failures come back as false, with the message passed through the optional error string.
 */
#include "sources/virtual/PageFile.h"

#include <cmath>

#include "platform/foundation/FileWrite.h"

namespace fb::virtualfeeder {

namespace {

// Low byte first, as BMP requires, whatever the byte order of the machine: 0x1234 is stored as 34
// 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A page file is for the program to take at once: private to the user, and not worth a sync.
constexpr fb::file::WritePolicy kPageFilePolicy{
    .newFileMode = 0600, .keepReplacedMode = false, .sync = false};

bool succeeded(const fb::Status& status, std::string* error) {
  if (!status && error) *error = status.message();
  return status.ok();
}

// 300 dpi is 11811.02 pixels per metre and gives 11811. A value that is not positive, is too large
// or is NaN fails the comparison and is written as 0.
std::uint32_t pixelsPerMetre(double dpi) {
  double v = std::round(dpi / 0.0254);
  return v > 0 && v < 4.0e9 ? static_cast<std::uint32_t>(v) : 0;
}

bool writeBmp(const Page& page, const std::string& path, std::string* error) {
  const PageGeometry& g = page.geometry();
  auto header = bmpHeader(g);
  if (!header) {
    if (error) *error = "the page is too large for a BMP file";
    return false;
  }
  fb::file::AtomicFile file;
  // The header is written only if the open succeeded. Each early return from here on leaves before
  // commit.
  if (!succeeded(file.open(path, kPageFilePolicy), error) ||
      !succeeded(file.write(header->data(), header->size()), error))
    return false;
  const std::int64_t stride = bmpRowStride(g), line = g.bytesPerLine();
  // renderRow fills only the first bytesPerLine() bytes, so the padding up to the stride keeps
  // these zeros for every row.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
  // Starts with the bottom row because the header's positive height announces that order.
  for (std::int64_t y = g.height - 1; y >= 0; --y) {
    page.renderRow(y, row.data());
    if (g.pixelType == PixelType::Rgb)
      for (std::int64_t i = 0; i + 2 < line; i += 3) std::swap(row[i], row[i + 2]);  // BGR
    if (!succeeded(file.write(row.data(), row.size()), error)) return false;
  }
  return succeeded(file.commit(), error);
}

bool writeTiff(const Page& page, const std::string& path, std::string* error) {
  auto bytes = encodePageTiff(page, error);
  if (!bytes) return false;
  return succeeded(fb::file::writeFileAtomically(path, *bytes, kPageFilePolicy), error);
}

}  // namespace

// Rounds up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, or 8 units, so 32 bytes with
// 2 of padding.
std::int64_t bmpRowStride(const PageGeometry& g) {
  std::int64_t bits = g.width * bitsPerPixel(g.pixelType);
  return (bits + 31) / 32 * 4;
}

std::optional<std::vector<std::uint8_t>> bmpHeader(const PageGeometry& g) {
  const int bpp = bitsPerPixel(g.pixelType);
  const std::uint32_t paletteEntries = bpp == 1 ? 2 : bpp == 8 ? 256 : 0;
  // The pixels start after both headers and the palette: at byte 62 for 1 bit, 1078 for 8 bits and
  // 54 without a palette.
  const std::uint64_t offset = 14 + 40 + 4ull * paletteEntries;
  const std::uint64_t imageBytes =
      static_cast<std::uint64_t>(bmpRowStride(g)) * static_cast<std::uint64_t>(g.height);
  // Must come before the fields are written, as they are cast to 32 bits and a larger size would
  // be cut off silently.
  if (g.width <= 0 || g.height <= 0 || g.width > 0x7FFFFFFF || g.height > 0x7FFFFFFF ||
      offset + imageBytes > 0xFFFFFFFFull)
    return std::nullopt;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, static_cast<std::uint32_t>(offset + imageBytes));
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(offset));
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(g.width));
  put32(out, static_cast<std::uint32_t>(g.height));  // positive: rows bottom-up
  put16(out, 1);
  put16(out, static_cast<std::uint32_t>(bpp));
  put32(out, 0);  // no compression
  put32(out, static_cast<std::uint32_t>(imageBytes));
  put32(out, pixelsPerMetre(g.xResolution));
  put32(out, pixelsPerMetre(g.yResolution));
  put32(out, paletteEntries);
  put32(out, 0);
  for (std::uint32_t i = 0; i < paletteEntries; ++i) {
    // Index 0 is black: a clear line-art bit is black, as in the transferred rows.
    auto v = static_cast<std::uint8_t>(paletteEntries == 2 ? i * 255 : i);
    // The three colour bytes are equal, so their blue, green, red order makes no difference; the
    // fourth is reserved and stays 0.
    out.insert(out.end(), {v, v, v, 0});
  }
  return out;
}

bool writePageFile(const Page& page, const std::string& path, PageFileFormat format,
                   std::string* error) {
  return format == PageFileFormat::Bmp ? writeBmp(page, path, error) : writeTiff(page, path, error);
}

}  // namespace fb::virtualfeeder
