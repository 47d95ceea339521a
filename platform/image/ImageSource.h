#pragma once
// An image source over a file or bytes: format by content, page count, page n as a bitmap (or
// row by row) and its properties. Decodes BMP, JPEG, PNG, GIF and TIFF, and PDF pages (rendered at
// the PDF's own size, 72 dpi). Corrupt or hostile input fails cleanly: open() returns nullptr or
// bitmapAt() returns nullptr with a message; no library aborts or exits the process.
//
// Resolution is reported as the file states it: metric units are converted exactly (a BMP or
// PNG stored at 11811 pixels per metre reads as 299.9994 dpi); PDF pages state none. Pixels come
// in stored order: the orientation tag is reported, never applied. A page whose pixel storage
// would pass 4 GiB, whose side passes 2^20 pixels or whose pixels pass 2^31 is refused, as is a
// page whose data cannot hold its declared size where the format bounds it (BMP, PNG, GIF, most
// TIFF), before anything is allocated for its pixels: when the file is opened (a PDF page when
// it is rendered). A PDF without pages opens with a count of 0.
//
// The decoders are the rows of the codec table (platform/image/Codec.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/Bitmap.h"

namespace fb::image {

enum class Format { Unknown, BMP, JPEG, PNG, GIF, TIFF, PDF };

// Test seam, not a user feature: the most bytes a decoded page's pixels may take, in place of
// 4 GiB (0 puts 4 GiB back), so that the refusal of a page too large can be shown with a small
// one. Returns the limit in force before.
std::uint64_t setPageByteLimitOverride(std::uint64_t bytes);

// Sniffs the first bytes of a file (not its name).
Format sniffFormat(const std::uint8_t* bytes, std::size_t length);
const char* formatName(Format f);

struct ImageProperties {
  std::int64_t pixelWidth = 0;
  std::int64_t pixelHeight = 0;
  std::optional<double> dpiWidth;  // absent when the file states none
  std::optional<double> dpiHeight;
  std::optional<int> orientation;  // the TIFF or Exif orientation tag as stored, if any
  std::string make;                // TIFF/Exif Make and Model, if any
  std::string model;
  int bitsPerPixel = 0;  // of the decoded bitmap: 1, 8 or 24
};

// A page decoded at reduced scale, and the size of the image it was reduced from (its own size
// when it was not reduced): a reduced pixel stands for that image's pixels under it.
struct ReducedPage {
  std::unique_ptr<Bitmap> bitmap;
  std::int64_t fullWidth = 0;
  std::int64_t fullHeight = 0;
};

// A row of a page as ImageSource::rowsAt() hands it over: its y, and its bytes in the layout
// propertiesAt() states (pixelWidth pixels of bitsPerPixel bits, as bitmapAt() gives them), good
// only during the call.
using RowSink = std::function<void(std::int64_t y, const std::uint8_t* row)>;

class ImageSource {
 public:
  virtual ~ImageSource() = default;

  static std::unique_ptr<ImageSource> open(const std::string& path, std::string* error = nullptr);
  static std::unique_ptr<ImageSource> openData(std::vector<std::uint8_t> bytes,
                                               std::string* error = nullptr);

  virtual Format format() const = 0;
  virtual std::size_t count() const = 0;
  // Properties without decoding the pixels where the format allows it.
  virtual std::optional<ImageProperties> propertiesAt(std::size_t index) const = 0;
  // The page as a bitmap: 1-bit (0 is black), 8-bit grey or 24-bit RGB; other layouts (palette,
  // 16-bit, alpha, CMYK) are converted to the nearest of these.
  virtual std::unique_ptr<Bitmap> bitmapAt(std::size_t index,
                                           std::string* error = nullptr) const = 0;
  // The page decoded smaller where the format does that cheaply, for callers that reduce it
  // further anyway: a JPEG by DCT scaling to 1/2, 1/4 or 1/8 (each side rounded up), a PDF page
  // that is one JPEG image over the whole page (as our multi-page PDFs are) by that JPEG's
  // scaling. At least minWidth × minHeight, or the full page when it is smaller; the same
  // layouts as bitmapAt(). Formats without a cheaper way give bitmapAt().
  virtual ReducedPage reducedPageAt(std::size_t index, std::int64_t minWidth,
                                    std::int64_t minHeight, std::string* error = nullptr) const;

  // For callers that pass over a page's rows once (to reduce it): every row, top to bottom, handed
  // to `sink`. False, with the message, when the page cannot be decoded, or decodes to another
  // layout than propertiesAt() states; rows before the fault may have been handed over by then.
  // The page is decoded whole first (bitmapAt()) unless decodesInParts() says otherwise.
  virtual bool rowsAt(std::size_t index, const RowSink& sink, std::string* error = nullptr) const;
  // Whether rowsAt() decodes the page a part at a time, never holding it whole: a TIFF page
  // stored in strips (not tiles, nor read through libtiff's RGBA reader), a strip at a time.
  virtual bool decodesInParts(std::size_t index) const;

  // The raw file bytes, for writers that embed a JPEG as it is.
  virtual const std::vector<std::uint8_t>& bytes() const = 0;
};

}  // namespace fb::image
