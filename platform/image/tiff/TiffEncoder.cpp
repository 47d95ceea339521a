// TIFF through libtiff, written into memory: no file name is ever used, fixed or temporary.

#include "platform/image/tiff/TiffCodec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/image/CodecSupport.h"
#include "platform/image/tiff/TiffSupport.h"

namespace fb::image::tiff {
namespace {

using detail::Layout;

// Strips of about this many bytes keep LZW's tables warm without holding much memory.
constexpr std::int64_t kStripBytes = 256 * 1024;

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

// Writes one page as one directory: tags first, then the pixel strips, then the directory itself.
// Returns false at the first call libtiff refuses, and encode turns that into a message. The strip
// buffer belongs to the caller, so its memory is reused from page to page.
bool writePage(TIFF* tif, const EncodePage& page, Layout layout, TiffCompression compression,
               std::size_t index, std::size_t count, std::vector<std::uint8_t>& strip) {
  const Bitmap& bmp = *page.bitmap;
  const auto width = static_cast<std::uint32_t>(bmp.pixelsWide());
  const auto height = static_cast<std::uint32_t>(bmp.pixelsHigh());
  const int spp = layout == Layout::Rgb24 ? 3 : 1;
  // Bytes of pixels in a row without padding, rounded up: 2480 pixels take 310 bytes at 1 bit and
  // 7440 at 24 bits.
  const std::int64_t rowBytes = (bmp.pixelsWide() * bmp.bitsPerPixel() + 7) / 8;
  // At 310 bytes a row this gives 262144 / 310 = 845 rows a strip. A row longer than kStripBytes
  // still gets a strip of its own, and a short page gets a single strip. Width and height must be
  // at least 1 for the division and the clamp to be valid.
  const auto rowsPerStrip =
      static_cast<std::uint32_t>(std::clamp<std::int64_t>(kStripBytes / rowBytes, 1, height));

  // These must come before any strip is written, because libtiff fixes the strip layout and the
  // codec from them at the first write.
  bool ok =
      TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) &&
      TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) &&
      TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout == Layout::Bits1 ? 1 : 8) &&
      TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp) &&
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                   layout == Layout::Rgb24 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK) &&
      TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
      TIFFSetField(tif, TIFFTAG_COMPRESSION,
                   compression == TiffCompression::LZW ? COMPRESSION_LZW : COMPRESSION_NONE) &&
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) &&
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(detail::sanitizeDpi(page.dpiX))) &&
      TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(detail::sanitizeDpi(page.dpiY)));
  if (ok && !page.make.empty()) ok = TIFFSetField(tif, TIFFTAG_MAKE, page.make.c_str());
  if (ok && !page.model.empty()) ok = TIFFSetField(tif, TIFFTAG_MODEL, page.model.c_str());
  // Page numbers count from zero, so the third of five pages is stored as 2 and 5. Both fields are
  // 16 bits wide, hence the cap at 65535.
  if (ok && count > 1)
    ok = TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) &&
         TIFFSetField(tif, TIFFTAG_PAGENUMBER,
                      static_cast<std::uint16_t>(std::min<std::size_t>(index, 65535)),
                      static_cast<std::uint16_t>(std::min<std::size_t>(count, 65535)));
  if (!ok) return false;

  // Rows are copied strip by strip: the bitmap's rows may be padded, and libtiff's API wants
  // writable memory.
  strip.resize(static_cast<std::size_t>(rowBytes) * rowsPerStrip);
  std::uint32_t stripIndex = 0;
  for (std::uint32_t y = 0; y < height; y += rowsPerStrip, ++stripIndex) {
    // The last strip may be shorter: 3508 rows at 845 a strip make four full strips and one of
    // 128.
    std::uint32_t rows = std::min(rowsPerStrip, height - y);
    for (std::uint32_t r = 0; r < rows; ++r)
      std::memcpy(strip.data() + r * rowBytes, bmp.row(y + r), static_cast<std::size_t>(rowBytes));
    if (TIFFWriteEncodedStrip(tif, stripIndex, strip.data(),
                              static_cast<tmsize_t>(rowBytes * rows)) < 0)
      return false;
  }
  // Ends this page and leaves libtiff with a fresh directory, so a make or model set here does not
  // carry over to the next page.
  return TIFFWriteDirectory(tif) != 0;
}

}  // namespace

// All or nothing: the layout and size of every page are checked before output starts, and a
// failure on a later page discards the pages already written.
std::optional<Bytes> encode(std::span<const EncodePage> pages, const EncodeOptions& options,
                            std::string* error) {
  const TiffCompression compression = options.compression;
  std::vector<Layout> layouts;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    auto layout = detail::encoderLayout(*pages[i].bitmap, "TIFF", error);
    if (!layout) return std::nullopt;
    // TIFF stores width and length in 32 bits, and writePage casts to that without checking again.
    if (pages[i].bitmap->pixelsWide() > 0xffffffffLL ||
        pages[i].bitmap->pixelsHigh() > 0xffffffffLL) {
      detail::fail(error, "TIFF: page " + std::to_string(i + 1) + " is too large");
      return std::nullopt;
    }
    layouts.push_back(*layout);
  }

  Bytes out;
  std::vector<std::uint8_t> strip;
  // Declared before the handle, as is out, so that both outlive it: closing still writes through
  // them, on the early returns too.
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
  // TIFFClose returns nothing, so a failure during that last flush can be seen only here.
  if (!memory.error.empty()) {
    detail::fail(error, "TIFF: " + memory.error);
    return std::nullopt;
  }
  return out;
}

}  // namespace fb::image::tiff
