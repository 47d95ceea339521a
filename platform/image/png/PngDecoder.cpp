// PNG through libpng: every colour type and depth reduced to 1-bit, 8-bit grey or 24-bit RGB;
// 16-bit samples scaled to 8, transparency composed over white. A bad checksum or a cut-short
// file fails; libpng's own handler (which would abort a C++ program) is never used.

#include "platform/image/png/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/image/CodecSupport.h"
#include "platform/image/PixelOps.h"

namespace fb::image::png {

using namespace detail;
namespace {

using pixel::PaletteKind;
using pixel::Rgb;

// How the rows libpng delivers become the page's rows.
enum class Route { Direct, GreyAlpha, RgbAlpha, Palette };

// Filled by readHeaderFields(). The last two fields are derived by plan(), and the transforms, the
// staging size and the row conversion all depend on them, so they have to change together.
struct Header {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  bool trns = false;
  std::vector<Rgb> palette;  // already composed over white
  std::optional<double> dpiX, dpiY;
  Route route = Route::Direct;
  int outBits = 8;
};

// Everything with a destructor lives here, in the caller's frame, not in the setjmp functions.
struct Job {
  const std::vector<std::uint8_t>* bytes = nullptr;
  // Read offset into `bytes`. It carries over from one run() to the next unless it is reset.
  std::size_t position = 0;
  std::string message;
  Header header;
  Bitmap* page = nullptr;
  std::vector<std::uint8_t> staging;  // rows before conversion (all rows when interlaced)
  std::vector<png_bytep> rows;
};

// libpng requires that an error handler does not return. The text is stored first, then the jump
// lands in run(), which puts in its own message only when this one is empty.
void onError(png_structp png, png_const_charp text) {
  static_cast<Job*>(png_get_error_ptr(png))->message = text ? text : "unknown error";
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep out, png_size_t length) {
  Job& job = *static_cast<Job*>(png_get_io_ptr(png));
  // position moves only after this test has passed, so it stays within the size and the
  // subtraction cannot wrap. png_error does not return, so the copy is not reached on a short
  // file.
  if (job.bytes->size() - job.position < length) png_error(png, "the file is cut short");
  std::memcpy(out, job.bytes->data() + job.position, length);
  job.position += length;
}

// Chooses the way from libpng's rows to the page's rows. Transparency in a palette is already
// folded into its colours, so it needs no alpha route. A 1-bit grey image stays 1-bit only without
// transparency, because blending needs an alpha sample for each pixel; with a tRNS chunk it
// becomes 8-bit grey.
void plan(Header& h) {
  const bool alpha = (h.colourType & PNG_COLOR_MASK_ALPHA) || h.trns;
  if (h.colourType == PNG_COLOR_TYPE_PALETTE) {
    h.route = Route::Palette;
    PaletteKind kind = pixel::classifyPalette(h.palette);
    // Only files stored at one bit a pixel become 1-bit pages; a black-and-white palette at a
    // greater depth gives an 8-bit grey page.
    if (kind == PaletteKind::BlackWhite && h.bitDepth != 1) kind = PaletteKind::Grey;
    h.outBits = kind == PaletteKind::BlackWhite ? 1 : kind == PaletteKind::Grey ? 8 : 24;
  } else if (h.colourType & PNG_COLOR_MASK_COLOR) {
    h.route = alpha ? Route::RgbAlpha : Route::Direct;
    h.outBits = 24;
  } else {
    h.route = alpha ? Route::GreyAlpha : Route::Direct;
    h.outBits = h.bitDepth == 1 && !alpha ? 1 : 8;
  }
}

void readHeaderFields(png_structp png, png_infop info, Header& h) {
  h.width = png_get_image_width(png, info);
  h.height = png_get_image_height(png, info);
  h.bitDepth = png_get_bit_depth(png, info);
  h.colourType = png_get_color_type(png, info);
  h.interlace = png_get_interlace_type(png, info);
  h.trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  // pHYs counts pixels per metre and an inch is 0.0254 m, so 11811 gives 299.9994 dpi. Without the
  // metre unit the numbers are only a ratio and are ignored.
  if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
    if (resX > 0) h.dpiX = resX * 0.0254;
    if (resY > 0) h.dpiY = resY * 0.0254;
  }
  // decode() fills the same Header twice, once for the header and once with the rows; without this
  // the second pass would append the palette again.
  h.palette.clear();
  png_colorp colours = nullptr;
  int count = 0;
  if (h.colourType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &colours, &count)) {
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_color_16p ignored = nullptr;
    if (h.trns) png_get_tRNS(png, info, &alpha, &alphaCount, &ignored);
    for (int i = 0; i < count; ++i) {
      // tRNS may list fewer entries than the palette has, and the rest are opaque: with 3 alpha
      // values and 16 colours, entries 3 to 15 get 255.
      std::uint8_t a = i < alphaCount && alpha ? alpha[i] : 255;
      h.palette.push_back(Rgb{pixel::overWhite(colours[i].red, a),
                              pixel::overWhite(colours[i].green, a),
                              pixel::overWhite(colours[i].blue, a)});
    }
  }
  plan(h);
}

// The transforms that make libpng deliver the rows the route expects.
void setTransforms(png_structp png, const Header& h) {
  if (h.route == Route::Palette) {
    png_set_packing(png);  // one index per byte
    return;
  }
  // The routes other than Palette expect 8-bit samples, except for 1-bit grey, which passes
  // through packed. A tRNS colour becomes a real alpha channel, giving the 2 or 4 bytes a pixel
  // that convertRow() reads.
  if (h.bitDepth == 16) png_set_scale_16(png);
  if (h.outBits != 1 && h.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (h.trns) png_set_tRNS_to_alpha(png);
}

// Turns one delivered row into one page row. Direct rows are already in the page, so run() does
// not call this for them. Palette indices go through the variant that matches outBits, which is
// also the depth the page was allocated with.
void convertRow(const Header& h, const std::uint8_t* src, std::uint8_t* dst) {
  const std::int64_t w = h.width;
  switch (h.route) {
    case Route::Direct:
      break;
    case Route::GreyAlpha:
      for (std::int64_t x = 0; x < w; ++x) dst[x] = pixel::overWhite(src[2 * x], src[2 * x + 1]);
      break;
    case Route::RgbAlpha:
      for (std::int64_t x = 0; x < w; ++x) {
        std::uint8_t a = src[4 * x + 3];
        dst[3 * x] = pixel::overWhite(src[4 * x], a);
        dst[3 * x + 1] = pixel::overWhite(src[4 * x + 1], a);
        dst[3 * x + 2] = pixel::overWhite(src[4 * x + 2], a);
      }
      break;
    case Route::Palette:
      if (h.outBits == 1)
        pixel::indicesToBits(src, dst, w, h.palette);
      else if (h.outBits == 8)
        pixel::indicesToGrey(src, dst, w, h.palette);
      else
        pixel::indicesToRgb(src, dst, w, h.palette);
      break;
  }
}

// Reads the header; with `page` set also the rows. The png structs never outlive the call.
bool run(Job& job, bool withRows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, onError, onWarning);
  if (!png) {
    job.message = "cannot start the decoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // With info null the short circuit skips setjmp and goes straight to the cleanup. Otherwise
  // setjmp first returns 0, and any later png_error comes back here with a non-zero value. png and
  // info are not changed after this point, so their values are still valid after the jump.
  if (!info || setjmp(png_jmpbuf(png))) {
    if (job.message.empty()) job.message = "cannot start the decoder";
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &job, onRead);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);  // our own page limit decides
  png_read_info(png, info);
  readHeaderFields(png, info, job.header);
  if (withRows) {
    const Header& h = job.header;
    // The transforms and the interlace handling have to be set before png_read_update_info, which
    // works out the row size that png_get_rowbytes returns.
    setTransforms(png, h);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const bool direct = h.route == Route::Direct;
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // Direct rows are written straight into the bitmap, so libpng's row size must equal the
    // bitmap's.
    if (direct && rowBytes != static_cast<std::size_t>(job.page->bytesPerRow()))
      png_error(png, "unexpected row layout");
    // An interlaced image arrives in several passes, each adding pixels to rows filled by earlier
    // ones. Staged rows must then all be kept and converted after the last pass; otherwise one
    // staging row is reused for every line.
    const bool keepAll = h.interlace != PNG_INTERLACE_NONE;
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < h.height; ++y) {
        png_bytep row = direct    ? job.page->row(y)
                        : keepAll ? job.staging.data() + rowBytes * y
                                  : job.staging.data();
        png_read_row(png, row, nullptr);
        if (!direct && !keepAll) convertRow(h, row, job.page->row(y));
      }
    if (!direct && keepAll)
      for (png_uint_32 y = 0; y < h.height; ++y)
        convertRow(h, job.staging.data() + rowBytes * y, job.page->row(y));
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Bytes of one delivered row for the route: what libpng hands over after setTransforms().
std::uint64_t deliveredRowBytes(const Header& h) {
  switch (h.route) {
    case Route::Direct:
      // Rounded up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2. The 64-bit type keeps
      // a large width from overflowing the product.
      return (std::uint64_t(h.width) * h.outBits + 7) / 8;
    case Route::GreyAlpha:
      return std::uint64_t(h.width) * 2;
    case Route::RgbAlpha:
      return std::uint64_t(h.width) * 4;
    case Route::Palette:
      // Packing yields one index byte a pixel, whatever the depth in the file.
      return h.width;
  }
  return 0;
}

// Deflate turns a bit into at most 258 bytes (a one-bit length code and a one-bit distance
// code), so compressed data is never smaller than a 1032nd of what it holds.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// The bytes of the rows as the file stores them, filter bytes left out.
std::uint64_t storedBytes(const Header& h) {
  const int channels = h.colourType == PNG_COLOR_TYPE_RGB          ? 3
                       : h.colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : h.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                   : 1;
  // A 1-bit image of 1000 x 1000 pixels has 125 bytes a row and 125,000 in all.
  return (std::uint64_t(h.width) * channels * h.bitDepth + 7) / 8 * h.height;
}

class PngSource final : public SinglePageSource {
 public:
  PngSource(std::vector<std::uint8_t> bytes, ImageProperties props)
      : SinglePageSource(Format::PNG, std::move(bytes), std::move(props)) {}

 protected:
  // Runs the decoder twice over the same bytes: the first run gives the header, from which the
  // page and the staging rows are sized, and the second fills them. Both must see the same header,
  // which holds because bytes_ does not change in between.
  std::unique_ptr<Bitmap> decode(std::string* error) const override {
    Job job;
    job.bytes = &bytes_;
    if (!run(job, false)) {
      fail(error, "PNG: " + job.message);
      return nullptr;
    }
    const Header& h = job.header;
    auto page = allocatePage(h.width, h.height, h.outBits, "PNG", error);
    if (!page) return nullptr;
    if (h.route != Route::Direct) {
      std::uint64_t staged =
          deliveredRowBytes(h) * (h.interlace != PNG_INTERLACE_NONE ? h.height : 1);
      // Staging can be larger than the page it feeds: for a 1-bit palette page it takes one byte a
      // pixel, about eight times as much. An interlaced image stages its full height, so it gets a
      // limit of its own.
      if (staged > kMaxPageBytes * 4) {
        fail(error, "PNG: the image is too large");
        return nullptr;
      }
      job.staging.resize(static_cast<std::size_t>(staged));
    }
    job.page = page.get();
    // The first run moved the offset past the header, and the second has to begin at the signature
    // again.
    job.position = 0;
    if (!run(job, true)) {
      fail(error, "PNG: " + job.message);
      return nullptr;
    }
    return page;
  }
};

}  // namespace

bool sniff(const std::uint8_t* bytes, std::size_t length) {
  // Compares the full eight-byte PNG signature.
  return startsWith(bytes, length, "\x89PNG\r\n\x1A\n");
}

std::unique_ptr<ImageSource> open(std::vector<std::uint8_t> bytes, std::string* error) {
  Job job;
  job.bytes = &bytes;
  if (!run(job, false)) {
    fail(error, "PNG: " + job.message);
    return nullptr;
  }
  const Header& h = job.header;
  if (!checkPageSize(h.width, h.height, h.outBits, "PNG", error)) return nullptr;
  // Refuses a tiny file that claims a huge image before any page is allocated. A file of 100 bytes
  // can hold at most 100 * 1032 + 1024 = 104,224 bytes by this measure, so the 125,000 bytes of a
  // 1-bit 1000 x 1000 image are too many. The added 1024 is slack for very small files.
  if (storedBytes(h) > std::uint64_t(bytes.size()) * kMaxDeflateRatio + 1024) {
    fail(error, "PNG: " + std::to_string(bytes.size()) + " bytes cannot hold an image of " +
                    std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels");
    return nullptr;
  }
  ImageProperties props;
  props.pixelWidth = h.width;
  props.pixelHeight = h.height;
  props.dpiWidth = h.dpiX;
  props.dpiHeight = h.dpiY;
  props.bitsPerPixel = h.outBits;
  // The png structures are gone once run() returns, so nothing still reads from `bytes` when it is
  // moved into the source.
  return std::make_unique<PngSource>(std::move(bytes), std::move(props));
}

}  // namespace fb::image::png
