/*
 * Copies the held rows into a packed bitmap, encodes that in memory and writes the result in one
 * go. A failure before the write leaves the path untouched. The page's rows are only borrowed, and
 * a reason goes to *error when the caller passes one.
 */
#include "sources/sane/PageFile.h"

#include <cstring>

#include "platform/foundation/FileWrite.h"
#include "platform/image/Encoders.h"

namespace fb::sanebridge {

bool fileFormatSupported(TW_UINT16 format) {
  return format == TWFF_TIFF || format == TWFF_PNG;
}

// Anything but PNG counts as TIFF, here and in writePageFile, so ask fileFormatSupported first.
const char* fileExtension(TW_UINT16 format) {
  return format == TWFF_PNG ? "png" : "tif";
}

bool writePageFile(const HeldPage& page, const std::string& path, TW_UINT16 format,
                   std::string* error) {
  const std::int64_t line = twainBytesPerLine(page.pixel, page.width);
  // A buffer longer than the page needs is accepted and its tail ignored; a shorter one would be
  // read past its end.
  if (!page.rows || page.width <= 0 || page.height <= 0 ||
      static_cast<std::int64_t>(page.rows->size()) < line * page.height) {
    if (error) *error = "there is no page to write";
    return false;
  }
  auto bitmap = fb::image::Bitmap::createPacked(page.width, page.height, bitsPerPixel(page.pixel));
  // A bitmap row shorter than a page line would let the copy below run over its end.
  if (!bitmap || bitmap->bytesPerRow() < line) {
    if (error) *error = "not enough memory for the page";
    return false;
  }
  // Copied row by row because the bitmap's rows may be longer than the page's lines.
  for (std::int64_t y = 0; y < page.height; ++y)
    std::memcpy(bitmap->row(y), page.rows->data() + y * line, static_cast<std::size_t>(line));
  std::optional<fb::image::Bytes> bytes;
  if (format == TWFF_PNG) {
    bytes = fb::image::encodePng(*bitmap, page.xResolution, page.yResolution, error);
  } else {
    fb::image::TiffPage tiff{bitmap.get(), page.xResolution, page.yResolution, {}, {}};
    bytes = fb::image::encodeTiff(std::span<const fb::image::TiffPage>(&tiff, 1),
                                  fb::image::TiffCompression::None, error);
  }
  if (!bytes) return false;
  // The usual rights of a new file, whatever was at the path before; synced before it has its
  // name, as a page is.
  fb::Status written =
      fb::file::writeFileAtomically(path, *bytes, {.newFileMode = 0666, .keepReplacedMode = false});
  if (!written && error) *error = written.message();
  return written.ok();
}

}  // namespace fb::sanebridge
