// JPEG through the classic libjpeg API: it is the one that sets the JFIF density.

#include "platform/image/jpeg/JpegCodec.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/image/CodecSupport.h"
#include "platform/image/PixelOps.h"
#include "platform/image/jpeg/JpegSupport.h"

namespace fb::image::jpeg {
namespace {

using detail::Layout;

// Turns one bitmap into a JPEG held in memory. encode() checks the layout and size and prepares a
// Job, then compress() feeds libjpeg batches of up to 16 rows while the destination callbacks grow
// Job::out. An error raised in libjpeg or in a callback jumps back to compress(), which destroys
// the codec and returns false with the text left in Job::error. The codec holds pointers into the
// Job, so the Job must not move while compress() runs.
constexpr int kBatchRows = 16;

// A libjpeg destination that grows the output vector in place.
struct VectorDestination {
  jpeg_destination_mgr mgr{};  // first, so that the library's pointer is also ours
  Bytes* out = nullptr;
  std::size_t initialSize = 0;
  bool grow() {
    try {
      // Doubling keeps the number of regrowths small: 16384 bytes become 32768, then 65536. The
      // minimum covers an empty vector, which doubling would leave empty.
      out->resize(std::max<std::size_t>(out->size() * 2, 4096));
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
};

VectorDestination& dest(j_compress_ptr c) {
  return *reinterpret_cast<VectorDestination*>(c->dest);
}

void initDestination(j_compress_ptr c) {
  VectorDestination& d = dest(c);
  bool ok = true;
  try {
    d.out->resize(d.initialSize);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // Raised outside the catch block, because ERREXIT leaves by longjmp and must not jump out of an
  // active exception handler.
  if (!ok) ERREXIT(c, JERR_OUT_OF_MEMORY);
  d.mgr.next_output_byte = d.out->data();
  d.mgr.free_in_buffer = d.out->size();
}

boolean emptyOutputBuffer(j_compress_ptr c) {
  VectorDestination& d = dest(c);
  // libjpeg calls this when the whole buffer is full, so everything up to the old size is data.
  // The size has to be taken before grow() changes it, and the write pointer is computed afresh
  // because resizing may move the storage.
  std::size_t used = d.out->size();
  if (!d.grow()) ERREXIT(c, JERR_OUT_OF_MEMORY);
  d.mgr.next_output_byte = d.out->data() + used;
  d.mgr.free_in_buffer = d.out->size() - used;
  return TRUE;
}

void termDestination(j_compress_ptr c) {
  VectorDestination& d = dest(c);
  // Cuts off the unused tail: 32768 bytes with 768 still free leave 32000.
  d.out->resize(d.out->size() - d.mgr.free_in_buffer);
}

// JFIF keeps the density as a 16-bit whole number. A sanitised value of 299.6 becomes 300, and one
// that rounds to 0 is raised to 1.
std::uint16_t density(double dpi) {
  double r = std::round(detail::sanitizeDpi(dpi));
  return static_cast<std::uint16_t>(std::clamp(r, 1.0, 65535.0));
}

// Everything with a destructor lives here, in the caller's frame, not in compress().
struct Job {
  const Bitmap* bitmap = nullptr;
  Layout layout = Layout::Grey8;
  int quality = 75;
  std::uint16_t densityX = 72, densityY = 72;
  Bytes out;
  std::vector<std::uint8_t> scratch;  // 1-bit rows expanded to grey
  detail::JpegError error;
  VectorDestination destination;
  jpeg_compress_struct codec{};
};

bool compress(Job& job) {
  jpeg_compress_struct& c = job.codec;
  c.err = detail::installJpegErrors(job.error);
  if (setjmp(job.error.jump)) {
    jpeg_destroy_compress(&c);
    return false;
  }
  jpeg_create_compress(&c);
  job.destination.mgr.init_destination = initDestination;
  job.destination.mgr.empty_output_buffer = emptyOutputBuffer;
  job.destination.mgr.term_destination = termDestination;
  // Set after jpeg_create_compress, which clears the structure apart from its error manager.
  c.dest = &job.destination.mgr;

  const Bitmap& bmp = *job.bitmap;
  c.image_width = static_cast<JDIMENSION>(bmp.pixelsWide());
  c.image_height = static_cast<JDIMENSION>(bmp.pixelsHigh());
  c.input_components = job.layout == Layout::Rgb24 ? 3 : 1;
  c.in_color_space = job.layout == Layout::Rgb24 ? JCS_RGB : JCS_GRAYSCALE;
  // Needs in_color_space, from which it picks the colour space of the file. It also resets quality
  // and density, so those are set after it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, job.quality, TRUE);
  c.write_JFIF_header = TRUE;
  c.density_unit = 1;  // dots per inch
  c.X_density = job.densityX;
  c.Y_density = job.densityY;
  jpeg_start_compress(&c, TRUE);

  JSAMPROW rows[kBatchRows];
  const std::int64_t width = bmp.pixelsWide();
  while (c.next_scanline < c.image_height) {
    JDIMENSION first = c.next_scanline;
    // The last batch may be shorter: 40 rows go out as 16, 16 and 8.
    int n = static_cast<int>(std::min<JDIMENSION>(kBatchRows, c.image_height - first));
    for (int i = 0; i < n; ++i) {
      // libjpeg takes non-const rows but only reads them.
      auto* src = const_cast<std::uint8_t*>(bmp.row(first + i));
      if (job.layout == Layout::Bits1) {
        // Each row of the batch has its own slice of scratch, since libjpeg receives all the row
        // pointers in one call. The next batch reuses the slices.
        std::uint8_t* grey = job.scratch.data() + i * width;
        pixel::expandBitsToGrey(src, grey, width);
        rows[i] = grey;
      } else {
        rows[i] = src;
      }
    }
    JDIMENSION written = jpeg_write_scanlines(&c, rows, static_cast<JDIMENSION>(n));
    // With no row accepted, next_scanline would stand still and the loop would not end.
    if (written == 0) ERREXIT(&c, JERR_CANT_SUSPEND);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

}  // namespace

std::optional<Bytes> encode(std::span<const EncodePage> pages, const EncodeOptions& options,
                            std::string* error) {
  const Bitmap& bitmap = *pages.front().bitmap;
  const double dpiX = pages.front().dpiX, dpiY = pages.front().dpiY;
  const int quality = options.quality;
  auto layout = detail::encoderLayout(bitmap, "JPEG", error);
  if (!layout) return std::nullopt;
  // Checked before compress() narrows the sizes to JDIMENSION.
  if (bitmap.pixelsWide() > JPEG_MAX_DIMENSION || bitmap.pixelsHigh() > JPEG_MAX_DIMENSION) {
    detail::fail(error, "JPEG: an image of " + std::to_string(bitmap.pixelsWide()) + " x " +
                            std::to_string(bitmap.pixelsHigh()) + " pixels is too large");
    return std::nullopt;
  }
  Job job;
  job.bitmap = &bitmap;
  job.layout = *layout;
  job.quality = std::clamp(quality, 1, 100);
  job.densityX = density(dpiX);
  job.densityY = density(dpiY);
  job.destination.out = &job.out;
  // A scanned page compresses at least tenfold; starting there saves most of the regrowth.
  std::size_t raw = bitmap.byteCount() * (*layout == Layout::Bits1 ? 8 : 1);
  // A 1-bit page is counted at its size as grey, eight times its bytes: 1,000,000 bytes count as
  // 8,000,000 and start with 800,000. Small pages start with 16384.
  job.destination.initialSize = std::max<std::size_t>(raw / 10, 16384);
  // Allocated here so that compress() has no allocation of its own that could throw between the
  // libjpeg calls.
  try {
    if (*layout == Layout::Bits1)
      job.scratch.resize(static_cast<std::size_t>(bitmap.pixelsWide()) * kBatchRows);
  } catch (const std::bad_alloc&) {
    detail::fail(error, "JPEG: not enough memory");
    return std::nullopt;
  }
  if (!compress(job)) {
    detail::fail(error, std::string("JPEG: ") + job.error.message);
    return std::nullopt;
  }
  // A member is not moved implicitly on return; without std::move the whole file would be copied.
  return std::move(job.out);
}

}  // namespace fb::image::jpeg
