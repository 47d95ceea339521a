// JPEG through the classic libjpeg API: grey stays grey, everything else becomes RGB (CMYK and
// YCCK converted). A scan that ends early or loses its place fails instead of showing grey.

#include "platform/image/jpeg/JpegCodec.h"

#include <algorithm>
#include <limits>
#include <new>

#include "platform/image/CodecSupport.h"
#include "platform/image/ExifSupport.h"
#include "platform/image/jpeg/JpegSupport.h"

namespace fb::image::jpeg {

using namespace detail;
namespace {

// Progressive files hold every coefficient in memory; a page we accept needs far less.
constexpr long kMaxDecoderMemory = 2L << 30;

// Plain copies of the codec's values, so that open() can still read them after the codec is
// destroyed.
struct HeaderInfo {
  std::int64_t width = 0, height = 0;
  bool grey = false, cmyk = false, adobe = false;
  std::optional<double> dpiX, dpiY;
};

// Everything with a destructor lives here, in the caller's frame, not in the setjmp functions.
struct Job {
  const std::vector<std::uint8_t>* bytes = nullptr;
  JpegError error;
  jpeg_decompress_struct codec{};
  HeaderInfo header;
  Bitmap* page = nullptr;
  std::vector<std::uint8_t> cmykRow;
  // The DCT scaling 1/scaleDenom (1, 2, 4 or 8) and the page's size after it.
  unsigned scaleDenom = 1;
  std::int64_t width = 0, height = 0;
};

// libjpeg's scaled size: the side divided by the denominator, rounded up.
std::int64_t scaledSide(std::int64_t side, unsigned denom) {
  return (side + denom - 1) / denom;
}

// The largest denominator that keeps the page at least minWidth × minHeight.
unsigned scaleDenomFor(const HeaderInfo& h, std::int64_t minWidth, std::int64_t minHeight) {
  unsigned denom = 1;
  while (denom < 8 && scaledSide(h.width, denom * 2) >= minWidth &&
         scaledSide(h.height, denom * 2) >= minHeight)
    denom *= 2;
  return denom;
}

void readHeaderFields(Job& job) {
  jpeg_decompress_struct& c = job.codec;
  HeaderInfo& h = job.header;
  h.width = c.image_width;
  h.height = c.image_height;
  h.grey = c.jpeg_color_space == JCS_GRAYSCALE;
  h.cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  h.adobe = c.saw_Adobe_marker;
  // Unit 1 is dots per inch and unit 2 dots per centimetre, so a density of 118 in unit 2 gives
  // 118 * 2.54 = 299.72 dpi. Any other unit, or a density of 0, leaves the value empty and lets
  // EXIF supply it.
  if (c.saw_JFIF_marker && (c.density_unit == 1 || c.density_unit == 2)) {
    double perInch = c.density_unit == 2 ? 2.54 : 1.0;
    if (c.X_density > 0) h.dpiX = c.X_density * perInch;
    if (c.Y_density > 0) h.dpiY = c.Y_density * perInch;
  }
}

// Opens the codec and reads the header. On success the codec stays open for decodeRows().
bool readHeader(Job& job) {
  jpeg_decompress_struct& c = job.codec;
  // Installed before jpeg_create_decompress, which can itself report an error. The codec starts
  // zeroed in Job, so destroying it is valid even if the jump comes before anything was allocated.
  c.err = installJpegErrors(job.error);
  if (setjmp(job.error.jump)) {
    jpeg_destroy_decompress(&c);
    return false;
  }
  jpeg_create_decompress(&c);
  c.mem->max_memory_to_use = kMaxDecoderMemory;
  // libjpeg reads these bytes in place, so the vector must stay unchanged until the codec is
  // destroyed.
  jpeg_mem_src(&c, job.bytes->data(), static_cast<unsigned long>(job.bytes->size()));
  jpeg_read_header(&c, TRUE);
  readHeaderFields(job);
  return true;
}

// Works on the amount of paper left, so ink values are flipped first unless they are stored
// inverted. Each channel is then multiplied by black and divided by 255 with rounding: c = 128 and
// k = 255 give (32640 + 127) / 255 = 128, while k = 0 gives black whatever the other inks are.
void cmykToRgb(const std::uint8_t* src, std::uint8_t* dst, std::int64_t width, bool inverted) {
  for (std::int64_t x = 0; x < width; ++x) {
    unsigned c = src[4 * x], m = src[4 * x + 1], y = src[4 * x + 2], k = src[4 * x + 3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    // Adobe's files store the inks inverted: the stored value is the amount of paper left.
    dst[3 * x] = static_cast<std::uint8_t>((c * k + 127) / 255);
    dst[3 * x + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    dst[3 * x + 2] = static_cast<std::uint8_t>((y * k + 127) / 255);
  }
}

bool decodeRows(Job& job) {
  jpeg_decompress_struct& c = job.codec;
  if (setjmp(job.error.jump)) {
    jpeg_destroy_decompress(&c);
    return false;
  }
  const HeaderInfo& h = job.header;
  c.out_color_space = h.grey ? JCS_GRAYSCALE : h.cmyk ? JCS_CMYK : JCS_RGB;
  c.scale_num = 1;
  c.scale_denom = job.scaleDenom;
  jpeg_start_decompress(&c);
  if (c.output_width != job.width || c.output_height != job.height) ERREXIT(&c, JERR_NOTIMPL);
  Bitmap& page = *job.page;
  while (c.output_scanline < c.output_height) {
    JDIMENSION y = c.output_scanline;
    JSAMPROW row = h.cmyk ? job.cmykRow.data() : page.row(y);
    if (jpeg_read_scanlines(&c, &row, 1) != 1) ERREXIT(&c, JERR_INPUT_EMPTY);
    if (h.cmyk) cmykToRgb(job.cmykRow.data(), page.row(y), job.width, h.adobe);
    if (job.error.lostDataWarning) break;  // the rest would be invented
  }
  if (!job.error.lostDataWarning) jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return true;
}

class JpegSource final : public SinglePageSource {
 public:
  JpegSource(std::vector<std::uint8_t> bytes, ImageProperties props)
      : SinglePageSource(Format::JPEG, std::move(bytes), std::move(props)) {}

  ReducedPage reducedPageAt(std::size_t index, std::int64_t minWidth, std::int64_t minHeight,
                            std::string* error) const override {
    if (index != 0) return ImageSource::reducedPageAt(index, minWidth, minHeight, error);
    ReducedPage page;
    try {
      page.bitmap = decodeScaled(minWidth, minHeight, error);
    } catch (const std::bad_alloc&) {
      fail(error, "JPEG: not enough memory");
      return {};
    }
    page.fullWidth = properties_.pixelWidth;
    page.fullHeight = properties_.pixelHeight;
    return page;
  }

 protected:
  std::unique_ptr<Bitmap> decode(std::string* error) const override {
    constexpr auto kFull = std::numeric_limits<std::int64_t>::max();
    return decodeScaled(kFull, kFull, error);
  }

 private:
  // The page at the smallest DCT scaling that keeps it at least minWidth × minHeight.
  std::unique_ptr<Bitmap> decodeScaled(std::int64_t minWidth, std::int64_t minHeight,
                                       std::string* error) const {
    Job job;
    job.bytes = &bytes_;
    if (!readHeader(job)) {
      fail(error, std::string("JPEG: ") + job.error.message);
      return nullptr;
    }
    job.scaleDenom = scaleDenomFor(job.header, minWidth, minHeight);
    job.width = scaledSide(job.header.width, job.scaleDenom);
    job.height = scaledSide(job.header.height, job.scaleDenom);
    const int bits = job.header.grey ? 8 : 24;
    std::unique_ptr<Bitmap> page;
    try {
      page = allocatePage(job.width, job.height, bits, "JPEG", error);
      if (page && job.header.cmyk) job.cmykRow.resize(static_cast<std::size_t>(job.width) * 4);
    } catch (const std::bad_alloc&) {
      page.reset();
      fail(error, "JPEG: not enough memory");
    }
    if (!page) {
      jpeg_destroy_decompress(&job.codec);
      return nullptr;
    }
    job.page = page.get();
    if (!decodeRows(job)) {
      fail(error, std::string("JPEG: ") + job.error.message);
      return nullptr;
    }
    if (job.error.lostDataWarning) {
      fail(error,
           std::string("JPEG: the image data is damaged or cut short (") + job.error.warning + ")");
      return nullptr;
    }
    return page;
  }
};

}  // namespace

bool sniff(const std::uint8_t* bytes, std::size_t length) {
  return startsWith(bytes, length, "\xFF\xD8\xFF");
}

std::unique_ptr<ImageSource> open(std::vector<std::uint8_t> bytes, std::string* error) {
  Job job;
  job.bytes = &bytes;
  if (!readHeader(job)) {
    fail(error, std::string("JPEG: ") + job.error.message);
    return nullptr;
  }
  // Only the header is needed here. The codec goes before `bytes` is moved into the source, and
  // decode() later starts again with a Job of its own.
  jpeg_destroy_decompress(&job.codec);
  const HeaderInfo& h = job.header;
  if (!checkPageSize(h.width, h.height, h.grey ? 8 : 24, "JPEG", error)) return nullptr;

  ImageProperties props;
  props.pixelWidth = h.width;
  props.pixelHeight = h.height;
  props.bitsPerPixel = h.grey ? 8 : 24;
  ExifSummary exif = readExifSummary(bytes.data(), bytes.size());
  // The JFIF density wins over EXIF, separately for each axis.
  props.dpiWidth = h.dpiX ? h.dpiX : exif.dpiX;
  props.dpiHeight = h.dpiY ? h.dpiY : exif.dpiY;
  props.orientation = exif.orientation;
  props.make = std::move(exif.make);
  props.model = std::move(exif.model);
  return std::make_unique<JpegSource>(std::move(bytes), std::move(props));
}

}  // namespace fb::image::jpeg
