// TIFF through libtiff, written into memory: no file name is ever used, fixed or temporary.

#include "platform/image/tiff/TiffCodec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/image/CodecSupport.h"
#include "platform/image/tiff/TiffPageFields.h"
#include "platform/image/tiff/TiffSupport.h"

namespace fb::image::tiff {
namespace {

using detail::Layout;

// Strips of about this many bytes keep LZW's tables warm without holding much memory.
constexpr std::int64_t kStripBytes = 256 * 1024;

// Lets unique_ptr close the handle on every way out of encode, early returns and bad_alloc
// included. Closing can still write into the output vector, so the memory behind the handle must
// be alive then.
struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

// Sets the page's tags, writes its strips, then ends its directory. The index is only recorded in
// the tags, so pages must be passed in file order. The strip buffer belongs to the caller and is
// reused from page to page. On false, libtiff's message, if there was one, is in the caller's
// TiffMemory.
bool writePage(TIFF* tif, const EncodePage& page, Layout layout, TiffCompression compression,
               std::size_t index, std::size_t count, std::vector<std::uint8_t>& strip) {
  const Bitmap& bmp = *page.bitmap;
  const auto width = static_cast<std::uint32_t>(bmp.pixelsWide());
  const auto height = static_cast<std::uint32_t>(bmp.pixelsHigh());
  const int spp = layout == Layout::Rgb24 ? 3 : 1;
  // Rounded up to whole bytes without the bitmap's padding: 10 pixels of 1 bit take (10 + 7) / 8 =
  // 2 bytes.
  const std::int64_t rowBytes = (bmp.pixelsWide() * bmp.bitsPerPixel() + 7) / 8;
  // An RGB row of 2480 pixels is 7440 bytes, so a strip holds 262144 / 7440 = 35 rows. A row
  // longer than kStripBytes still gets a strip of its own, and a small page is one strip of its
  // full height.
  const auto rowsPerStrip =
      static_cast<std::uint32_t>(std::clamp<std::int64_t>(kStripBytes / rowBytes, 1, height));

  tiff::PageFields fields;
  fields.width = width;
  fields.height = height;
  fields.bitsPerSample = layout == Layout::Bits1 ? 1 : 8;
  fields.samplesPerPixel = spp;
  fields.photometric = layout == Layout::Rgb24 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  fields.compression = compression == TiffCompression::LZW ? COMPRESSION_LZW : COMPRESSION_NONE;
  fields.rowsPerStrip = rowsPerStrip;
  fields.dpiX = page.dpiX;
  fields.dpiY = page.dpiY;
  fields.make = page.make;
  fields.model = page.model;
  if (!tiff::setPageFields(tif, fields, index, count)) return false;

  // Rows are copied strip by strip: the bitmap's rows may be padded, and libtiff's API wants
  // writable memory.
  strip.resize(static_cast<std::size_t>(rowBytes) * rowsPerStrip);
  std::uint32_t stripIndex = 0;
  for (std::uint32_t y = 0; y < height; y += rowsPerStrip, ++stripIndex) {
    // The last strip may be shorter: 100 rows at 35 a strip give 35, 35 and 30.
    std::uint32_t rows = std::min(rowsPerStrip, height - y);
    for (std::uint32_t r = 0; r < rows; ++r)
      std::memcpy(strip.data() + r * rowBytes, bmp.row(y + r), static_cast<std::size_t>(rowBytes));
    if (TIFFWriteEncodedStrip(tif, stripIndex, strip.data(),
                              static_cast<tmsize_t>(rowBytes * rows)) < 0)
      return false;
  }
  return TIFFWriteDirectory(tif) != 0;
}

}  // namespace

// Checks every page before libtiff is opened, so an unsupported bitmap fails before anything is
// encoded. The second loop relies on layouts[i] belonging to pages[i].
std::optional<Bytes> encode(std::span<const EncodePage> pages, const EncodeOptions& options,
                            std::string* error) {
  const TiffCompression compression = options.compression;
  std::vector<Layout> layouts;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    auto layout = detail::encoderLayout(*pages[i].bitmap, "TIFF", error);
    if (!layout) return std::nullopt;
    // TIFF dimensions are 32 bits wide here; writePage's casts would silently cut off anything
    // larger.
    if (pages[i].bitmap->pixelsWide() > 0xffffffffLL ||
        pages[i].bitmap->pixelsHigh() > 0xffffffffLL) {
      detail::fail(error, "TIFF: page " + std::to_string(i + 1) + " is too large");
      return std::nullopt;
    }
    layouts.push_back(*layout);
  }

  Bytes out;
  std::vector<std::uint8_t> strip;
  // Declared outside the try block because it must outlive the handle and its error is read after
  // the handle is closed.
  detail::TiffMemory memory;
  memory.out = &out;
  try {
    std::unique_ptr<TIFF, TiffCloser> tif(detail::openTiffMemory(memory, "w"));
    if (!tif) {
      detail::fail(error, "TIFF: " + memory.error);
      return std::nullopt;
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (!writePage(tif.get(), pages[i], layouts[i], compression, i, pages.size(), strip)) {
        detail::fail(error, "TIFF: page " + std::to_string(i + 1) + ": " +
                                (memory.error.empty() ? "cannot be written" : memory.error));
        return std::nullopt;
      }
    }
    tif.reset();  // TIFFClose flushes the last directory
  } catch (const std::bad_alloc&) {
    detail::fail(error, "TIFF: not enough memory");
    return std::nullopt;
  }
  // TIFFClose returns no status, so a message captured while closing is the only sign that the
  // last writes failed. This check must therefore come after the reset.
  if (!memory.error.empty()) {
    detail::fail(error, "TIFF: " + memory.error);
    return std::nullopt;
  }
  return out;
}

}  // namespace fb::image::tiff
