// TIFF through libtiff, every directory a page. Line art (white- or black-is-zero), 8-bit grey,
// 8-bit RGB and palettes are read strip by strip straight into the page, or for rowsAt() into
// one strip's buffer handed on row by row; anything else (tiles, 16 bits, CMYK, YCbCr, alpha,
// separate planes) through libtiff's RGBA reader. Pixels come in stored order: the orientation
// tag is reported, not applied.

#include "platform/image/tiff/TiffCodec.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/image/CodecSupport.h"
#include "platform/image/PixelOps.h"
#include "platform/image/tiff/TiffSupport.h"

namespace fb::image::tiff {

using namespace detail;
namespace {

using pixel::PaletteKind;
using pixel::Rgb;

enum class Route { Direct, Palette, Rgba };

struct Page {
  ImageProperties props;
  // The bytes the page's pixels take as stored, and the most its strips or tiles can hold
  // (nullopt where the compression sets no useful bound).
  std::uint64_t rawBytes = 0;
  std::optional<std::uint64_t> holdable;
  Route route = Route::Rgba;
  bool invert = false;  // white-is-zero grey and line art
  int bits = 8;         // bits per sample, for palettes
  std::vector<Rgb> palette;
  toff_t offset = 0;  // where the page's directory starts, so that it is found again at once
};

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

std::string tiffError(const TiffMemory& m, const char* fallback) {
  return std::string("TIFF: ") + (m.error.empty() ? fallback : m.error);
}

std::optional<double> resolution(TIFF* tif, ttag_t tag, double perInch) {
  float value = 0;
  if (!TIFFGetField(tif, tag, &value) || !(value > 0) || value > 1e7) return std::nullopt;
  return value * perInch;
}

// 16-bit colour maps whose entries all fit in 8 bits were written by programs that forgot to
// scale them; they are taken as they stand.
std::vector<Rgb> readPalette(TIFF* tif, int bits) {
  std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) return {};
  const int n = 1 << bits;
  bool eightBit = true;
  for (int i = 0; i < n; ++i)
    if (r[i] > 255 || g[i] > 255 || b[i] > 255) eightBit = false;
  std::vector<Rgb> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    out[i] = eightBit
                 ? Rgb{static_cast<std::uint8_t>(r[i]), static_cast<std::uint8_t>(g[i]),
                       static_cast<std::uint8_t>(b[i])}
                 : Rgb{static_cast<std::uint8_t>(r[i] >> 8), static_cast<std::uint8_t>(g[i] >> 8),
                       static_cast<std::uint8_t>(b[i] >> 8)};
  return out;
}

// How far each compression can shrink pixel data at best: a 12-bit LZW code stands for at most
// 4096 bytes, a Deflate bit for 258, two PackBits bytes for 128. CCITT, JPEG and the rest set
// no bound worth checking.
std::optional<std::uint64_t> bestRatio(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_LZW:
      return 2731;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return 1032;
    case COMPRESSION_PACKBITS:
      return 64;
    default:
      return std::nullopt;
  }
}

// What the page's strips or tiles can hold, from their byte counts as the directory gives them
// (each no more than the file).
std::optional<std::uint64_t> holdableBytes(TIFF* tif, std::uint64_t fileSize) {
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  const auto ratio = bestRatio(compression);
  if (!ratio) return std::nullopt;
  const bool tiled = TIFFIsTiled(tif);
  std::uint64_t* counts = nullptr;
  if (!TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) ||
      !counts)
    return std::nullopt;  // libtiff will refuse the page when it reads it
  const std::uint64_t n = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  std::uint64_t stored = 0;
  for (std::uint64_t i = 0; i < n && stored < fileSize; ++i)
    stored += std::min(counts[i], fileSize);
  return std::min(stored, fileSize) * *ratio + 4096;
}

Page describe(TIFF* tif, std::uint64_t fileSize) {
  Page p;
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  std::uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE,
                planar = PLANARCONFIG_CONTIG;
  std::uint16_t unit = RESUNIT_INCH, orientation = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  bool hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  p.props.pixelWidth = w;
  p.props.pixelHeight = h;
  if (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER) {
    double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    p.props.dpiWidth = resolution(tif, TIFFTAG_XRESOLUTION, perInch);
    p.props.dpiHeight = resolution(tif, TIFFTAG_YRESOLUTION, perInch);
  }
  if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation)) p.props.orientation = orientation;
  char* text = nullptr;
  if (TIFFGetField(tif, TIFFTAG_MAKE, &text) && text) p.props.make = text;
  if (TIFFGetField(tif, TIFFTAG_MODEL, &text) && text) p.props.model = text;

  p.rawBytes = (std::uint64_t(w) * bps * spp + 7) / 8 * h;
  p.holdable = holdableBytes(tif, fileSize);

  const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
  const bool strips = !TIFFIsTiled(tif);
  p.invert = photometric == PHOTOMETRIC_MINISWHITE;
  p.bits = bps;
  if (strips && spp == 1 && grey && (bps == 1 || bps == 8)) {
    p.route = Route::Direct;
    p.props.bitsPerPixel = bps;
  } else if (strips && spp == 3 && bps == 8 && photometric == PHOTOMETRIC_RGB &&
             planar == PLANARCONFIG_CONTIG) {
    p.route = Route::Direct;
    p.props.bitsPerPixel = 24;
  } else if (strips && spp == 1 && hasPhotometric && photometric == PHOTOMETRIC_PALETTE &&
             (bps == 1 || bps == 2 || bps == 4 || bps == 8) &&
             !(p.palette = readPalette(tif, bps)).empty()) {
    p.route = Route::Palette;
    PaletteKind kind = pixel::classifyPalette(p.palette);
    if (kind == PaletteKind::BlackWhite && bps != 1) kind = PaletteKind::Grey;
    p.props.bitsPerPixel = kind == PaletteKind::BlackWhite ? 1 : kind == PaletteKind::Grey ? 8 : 24;
  } else {
    std::uint16_t extra = 0, *types = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &types);
    p.route = Route::Rgba;
    p.props.bitsPerPixel = grey && spp - extra == 1 ? 8 : 24;
  }
  return p;
}

// Where the strips' rows land: rows y to y + n - 1 at rows(y, n), `bytesPerRow` apart, in the
// page's layout; landed(y, n) once they hold their pixels.
struct RowTarget {
  std::int64_t bytesPerRow = 0;
  std::function<std::uint8_t*(std::int64_t y, std::int64_t n)> rows;
  std::function<void(std::int64_t y, std::int64_t n)> landed;
};

std::int64_t rowsPerStrip(TIFF* tif, std::int64_t height) {
  std::uint32_t rps = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rps);
  return std::clamp<std::int64_t>(rps, 1, height);
}

bool readDirect(TIFF* tif, const Page& p, const RowTarget& target, TiffMemory& m,
                std::string* error) {
  const std::int64_t width = p.props.pixelWidth, height = p.props.pixelHeight;
  const int bpp = p.props.bitsPerPixel;
  const tmsize_t scanline = TIFFScanlineSize(tif);
  const std::int64_t fileRow = (width * (p.route == Route::Palette ? p.bits : bpp) + 7) / 8;
  if (scanline != fileRow || (p.route == Route::Direct && scanline != target.bytesPerRow))
    return fail(error, "TIFF: unexpected row layout");
  const std::int64_t stripRows = rowsPerStrip(tif, height);
  std::vector<std::uint8_t> staging;
  if (p.route == Route::Palette) staging.resize(static_cast<std::size_t>(scanline * stripRows));
  std::vector<std::uint8_t> indices(p.route == Route::Palette ? width : 0);
  for (std::int64_t y = 0; y < height; y += stripRows) {
    const std::int64_t rows = std::min(stripRows, height - y);
    const tmsize_t want = scanline * rows;
    std::uint8_t* out = target.rows(y, rows);
    std::uint8_t* dst = p.route == Route::Palette ? staging.data() : out;
    const auto strip = TIFFComputeStrip(tif, static_cast<std::uint32_t>(y), 0);
    if (TIFFReadEncodedStrip(tif, strip, dst, want) != want)
      return fail(error, tiffError(m, "the image data is damaged or cut short"));
    if (p.route == Route::Direct) {
      if (p.invert) pixel::invertBytes(dst, static_cast<std::size_t>(want));
    } else {
      for (std::int64_t r = 0; r < rows; ++r, out += target.bytesPerRow) {
        pixel::unpackIndices(staging.data() + r * scanline, indices.data(), width, p.bits);
        if (bpp == 1)
          pixel::indicesToBits(indices.data(), out, width, p.palette);
        else if (bpp == 8)
          pixel::indicesToGrey(indices.data(), out, width, p.palette);
        else
          pixel::indicesToRgb(indices.data(), out, width, p.palette);
      }
    }
    target.landed(y, rows);
  }
  return true;
}

bool readRgba(TIFF* tif, Bitmap& page, TiffMemory& m, std::string* error) {
  const std::int64_t w = page.pixelsWide(), h = page.pixelsHigh();
  if (!checkPageSize(w, h, 32, "TIFF", error)) return false;
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message))
    return fail(error, std::string("TIFF: cannot read this kind of image: ") + message);
  TIFFRGBAImage img{};
  if (!TIFFRGBAImageBegin(&img, tif, 1, message))
    return fail(error, std::string("TIFF: ") + message);
  img.req_orientation = img.orientation;  // stored order: the caller applies the orientation
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(w * h));
  int ok = TIFFRGBAImageGet(&img, raster.data(), static_cast<std::uint32_t>(w),
                            static_cast<std::uint32_t>(h));
  TIFFRGBAImageEnd(&img);
  if (!ok) return fail(error, tiffError(m, "the image data is damaged or cut short"));
  // The reader's pixels carry premultiplied alpha: over white, each channel gains 255 - alpha.
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint32_t* src = raster.data() + y * w;
    std::uint8_t* dst = page.row(y);
    for (std::int64_t x = 0; x < w; ++x) {
      const std::uint32_t px = src[x];
      const unsigned white = 255 - TIFFGetA(px);
      auto mix = [white](unsigned c) {
        return static_cast<std::uint8_t>(std::min(255u, c + white));
      };
      if (page.bitsPerPixel() == 8) {
        dst[x] = mix(TIFFGetR(px));
      } else {
        dst[3 * x] = mix(TIFFGetR(px));
        dst[3 * x + 1] = mix(TIFFGetG(px));
        dst[3 * x + 2] = mix(TIFFGetB(px));
      }
    }
  }
  return true;
}

// Refuses a page whose stored data cannot hold its pixels, before anything is allocated for it.
bool checkHoldable(const Page& p, std::string* error) {
  if (!p.holdable || p.rawBytes <= *p.holdable) return true;
  return fail(error, "TIFF: the page's data cannot hold " + std::to_string(p.props.pixelWidth) +
                         " x " + std::to_string(p.props.pixelHeight) + " pixels");
}

class TiffSource final : public SourceBase {
 public:
  TiffSource(std::vector<std::uint8_t> bytes, std::vector<Page> pages)
      : SourceBase(Format::TIFF, std::move(bytes)), pages_(std::move(pages)) {}

  std::size_t count() const override { return pages_.size(); }

  std::optional<ImageProperties> propertiesAt(std::size_t index) const override {
    if (index >= pages_.size()) return std::nullopt;
    return pages_[index].props;
  }

  std::unique_ptr<Bitmap> bitmapAt(std::size_t index, std::string* error) const override {
    if (!pageExists(index, error)) return nullptr;
    try {
      return decode(index, error);
    } catch (const std::bad_alloc&) {
      fail(error, "TIFF: not enough memory");
      return nullptr;
    }
  }

  bool decodesInParts(std::size_t index) const override {
    return index < pages_.size() && pages_[index].route != Route::Rgba;
  }

  bool rowsAt(std::size_t index, const RowSink& sink, std::string* error) const override {
    if (!decodesInParts(index)) return SourceBase::rowsAt(index, sink, error);
    const Page& p = pages_[index];
    std::vector<std::uint8_t> strip;
    const std::int64_t rowBytes = (p.props.pixelWidth * p.props.bitsPerPixel + 7) / 8;
    RowTarget target{rowBytes,
                     [&](std::int64_t, std::int64_t n) {
                       strip.resize(static_cast<std::size_t>(n * rowBytes));
                       return strip.data();
                     },
                     [&](std::int64_t y, std::int64_t n) {
                       for (std::int64_t r = 0; r < n; ++r)
                         sink(y + r, strip.data() + r * rowBytes);
                     }};
    TiffMemory m;  // before the handle, which reads through it until it is closed
    TiffHandle tif;
    try {
      return openPage(index, tif, m, error) &&
             checkPageSize(p.props.pixelWidth, p.props.pixelHeight, p.props.bitsPerPixel, "TIFF",
                           error) &&
             readDirect(tif.get(), p, target, m, error);
    } catch (const std::bad_alloc&) {
      return fail(error, "TIFF: not enough memory");
    }
  }

 private:
  bool pageExists(std::size_t index, std::string* error) const {
    if (index < pages_.size()) return true;
    return fail(error, "TIFF: the file holds " + std::to_string(pages_.size()) + " pages, not " +
                           std::to_string(index + 1));
  }

  // The page's directory made current, and its data checked against its size.
  bool openPage(std::size_t index, TiffHandle& tif, TiffMemory& m, std::string* error) const {
    const Page& p = pages_[index];
    m.data = bytes_.data();
    m.size = bytes_.size();
    tif.reset(openTiffMemory(m, "r"));
    // By its own offset: counting directories from the first would make reading every page of
    // a long file take time quadratic in its pages.
    if (!tif || !(p.offset != 0 ? TIFFSetSubDirectory(tif.get(), p.offset)
                                : TIFFSetDirectory(tif.get(), static_cast<tdir_t>(index))))
      return fail(error, tiffError(m, "the page cannot be found again"));
    return checkHoldable(p, error);
  }

  std::unique_ptr<Bitmap> decode(std::size_t index, std::string* error) const {
    const Page& p = pages_[index];
    TiffMemory m;  // before the handle, which reads through it until it is closed
    TiffHandle tif;
    if (!openPage(index, tif, m, error)) return nullptr;
    auto page =
        allocatePage(p.props.pixelWidth, p.props.pixelHeight, p.props.bitsPerPixel, "TIFF", error);
    if (!page) return nullptr;
    Bitmap& rows = *page;
    RowTarget target{rows.bytesPerRow(),
                     [&rows](std::int64_t y, std::int64_t) { return rows.row(y); },
                     [](std::int64_t, std::int64_t) {}};
    bool ok = p.route == Route::Rgba ? readRgba(tif.get(), rows, m, error)
                                     : readDirect(tif.get(), p, target, m, error);
    return ok ? std::move(page) : nullptr;
  }

  std::vector<Page> pages_;
};

}  // namespace

// Classic TIFF (42) and BigTIFF (43), in either byte order.
bool sniff(const std::uint8_t* bytes, std::size_t length) {
  using namespace std::string_view_literals;
  return startsWith(bytes, length, "II*\0"sv) || startsWith(bytes, length, "MM\0*"sv) ||
         startsWith(bytes, length, "II+\0"sv) || startsWith(bytes, length, "MM\0+"sv);
}

std::unique_ptr<ImageSource> open(std::vector<std::uint8_t> bytes, std::string* error) {
  TiffMemory m;
  m.data = bytes.data();
  m.size = bytes.size();
  std::vector<Page> pages;
  {
    TiffHandle tif(openTiffMemory(m, "r"));
    if (!tif) {
      fail(error, tiffError(m, "not a readable TIFF file"));
      return nullptr;
    }
    // A damaged directory after the first ends the page list there; the pages before it stay.
    do {
      pages.push_back(describe(tif.get(), bytes.size()));
      pages.back().offset = TIFFCurrentDirOffset(tif.get());
    } while (TIFFReadDirectory(tif.get()));
  }
  const ImageProperties& first = pages.front().props;
  if (!checkPageSize(first.pixelWidth, first.pixelHeight, first.bitsPerPixel, "TIFF", error) ||
      !checkHoldable(pages.front(), error))
    return nullptr;
  return std::make_unique<TiffSource>(std::move(bytes), std::move(pages));
}

}  // namespace fb::image::tiff
