// PNG through libpng, at a low zlib level: level 6 is several times slower on a scanned page and
// gains little on it.

#include "platform/image/png/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <new>

#include "platform/image/CodecSupport.h"

namespace fb::image::png {
namespace {

using detail::Layout;

constexpr int kZlibLevel = 2;

// Everything with a destructor lives here, in the caller's frame, not in compress().
struct Job {
  const Bitmap* bitmap = nullptr;
  Layout layout = Layout::Grey8;
  png_uint_32 ppmX = 0, ppmY = 0;
  Bytes out;
  std::size_t used = 0;
  std::string message;
};

void onError(png_structp png, png_const_charp text) {
  static_cast<Job*>(png_get_error_ptr(png))->message = text ? text : "unknown error";
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

bool append(Job& job, const png_byte* data, std::size_t length) {
  try {
    if (job.out.size() - job.used < length)
      job.out.resize(std::max(job.out.size() * 2, job.used + length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::copy(data, data + length, job.out.data() + job.used);
  job.used += length;
  return true;
}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
  if (!append(*static_cast<Job*>(png_get_io_ptr(png)), data, length))
    png_error(png, "not enough memory");
}

void onFlush(png_structp) {}

png_uint_32 pixelsPerMetre(double dpi) {
  double ppm = std::round(detail::sanitizeDpi(dpi) / 0.0254);
  return static_cast<png_uint_32>(std::clamp(ppm, 1.0, 2147483647.0));
}

bool compress(Job& job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, onError, onWarning);
  if (!png) {
    job.message = "cannot start the encoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    if (job.message.empty()) job.message = "cannot start the encoder";
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &job, onWrite, onFlush);
  png_set_compression_level(png, kZlibLevel);
  // Sub costs one subtraction a byte and shrinks grey and colour scans well; line art packs
  // eight pixels a byte, where filtering only gets in the way.
  png_set_filter(png, PNG_FILTER_TYPE_BASE,
                 job.layout == Layout::Bits1 ? PNG_FILTER_NONE : PNG_FILTER_SUB);

  const Bitmap& bmp = *job.bitmap;
  int bitDepth = job.layout == Layout::Bits1 ? 1 : 8;
  int colourType = job.layout == Layout::Rgb24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, info, static_cast<png_uint_32>(bmp.pixelsWide()),
               static_cast<png_uint_32>(bmp.pixelsHigh()), bitDepth, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_pHYs(png, info, job.ppmX, job.ppmY, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // PNG grey and our bitmaps agree: 0 is black, rows top-down, bits most significant first.
  for (std::int64_t y = 0; y < bmp.pixelsHigh(); ++y)
    png_write_row(png, const_cast<png_bytep>(bmp.row(y)));  // libpng only reads the row
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<Bytes> encode(std::span<const EncodePage> pages, const EncodeOptions&,
                            std::string* error) {
  const Bitmap& bitmap = *pages.front().bitmap;
  const double dpiX = pages.front().dpiX, dpiY = pages.front().dpiY;
  auto layout = detail::encoderLayout(bitmap, "PNG", error);
  if (!layout) return std::nullopt;
  if (bitmap.pixelsWide() > PNG_UINT_31_MAX || bitmap.pixelsHigh() > PNG_UINT_31_MAX) {
    detail::fail(error, "PNG: the image is too large");
    return std::nullopt;
  }
  Job job;
  job.bitmap = &bitmap;
  job.layout = *layout;
  job.ppmX = pixelsPerMetre(dpiX);
  job.ppmY = pixelsPerMetre(dpiY);
  try {
    job.out.resize(std::max<std::size_t>(bitmap.byteCount() / 4, 4096));
  } catch (const std::bad_alloc&) {
    detail::fail(error, "PNG: not enough memory");
    return std::nullopt;
  }
  if (!compress(job)) {
    detail::fail(error, "PNG: " + job.message);
    return std::nullopt;
  }
  job.out.resize(job.used);
  return std::move(job.out);
}

}  // namespace fb::image::png
