// Windows bitmaps: uncompressed 1, 4, 8 bits with a palette, 16, 24 and 32 bits (plain or with
// channel masks), bottom-up or top-down. Every header field is checked against the file's real
// length before a byte is read. An alpha channel is ignored: in BMP files it is too often unset.

#include "platform/image/bmp/BmpCodec.h"

#include <cstring>
#include <new>

#include "platform/image/CodecSupport.h"
#include "platform/image/PixelOps.h"

namespace fb::image::bmp {

using namespace detail;
namespace {

using pixel::PaletteKind;
using pixel::Rgb;

// Little-endian, byte by byte, so `p` needs no alignment. The top byte is widened to unsigned
// first, as shifting a value of 0x80 or more by 24 would not fit a signed int.
std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::int32_t i32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(u32(p));
}

constexpr std::uint32_t kRgb = 0, kBitfields = 3, kAlphaBitfields = 6;

// One channel of a masked 16- or 32-bit pixel, scaled to 0-255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  // Finds the mask's lowest set bit and the largest value the channel can hold: 0x7c00 gives shift
  // 10 and max 31.
  static Channel of(std::uint32_t mask) {
    Channel c;
    c.mask = mask;
    // A zero mask must leave here, as the loop below would never meet a set bit. Its max stays 0,
    // which makes get() return 0.
    if (!mask) return c;
    while (!((mask >> c.shift) & 1)) ++c.shift;
    c.max = mask >> c.shift;
    return c;
  }
  std::uint8_t get(std::uint32_t px) const {
    if (!max) return 0;
    // Scales to the full byte, rounding down: 16 of a max of 31 gives 16 * 255 / 31 = 131, and 31
    // gives 255.
    return static_cast<std::uint8_t>(((px & mask) >> shift) * 255u / max);
  }
};

// Filled by parse() and then used by decode() without further checks, so every offset and size in
// it must have been tested against the file's length.
struct Header {
  std::int64_t width = 0, height = 0;
  bool topDown = false;
  int bits = 0;
  std::uint64_t pixelOffset = 0, stride = 0;
  std::vector<Rgb> palette;
  PaletteKind kind = PaletteKind::Colour;
  Channel red, green, blue;
  int outBits = 24;
  std::optional<double> dpiX, dpiY;
};

bool parse(const std::vector<std::uint8_t>& f, Header& h, std::string* error) {
  const std::uint64_t size = f.size();
  // The 14-byte file header plus the smallest info header; this covers the two fixed reads that
  // follow.
  if (size < 14 + 12) return fail(error, "BMP: the file is too short for its headers");
  h.pixelOffset = u32(&f[10]);
  const std::uint32_t infoSize = u32(&f[14]);
  // The 12-byte header has unsigned 16-bit sides and no compression, resolution or colour count,
  // so those keep their defaults and the rows are bottom-up.
  const bool core = infoSize == 12;
  if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 64 &&
      infoSize != 108 && infoSize != 124)
    return fail(error, "BMP: unknown header size " + std::to_string(infoSize));
  if (14 + std::uint64_t(infoSize) > size) return fail(error, "BMP: the header is cut short");
  const std::uint8_t* info = &f[14];
  std::uint32_t compression = kRgb, colours = 0;
  if (core) {
    h.width = u16(info + 4);
    h.height = u16(info + 6);
    h.bits = u16(info + 10);
  } else {
    h.width = i32(info + 4);
    // Held in 64 bits so that negating the smallest 32-bit value cannot overflow. A negative
    // height marks rows stored top-down.
    std::int64_t height = i32(info + 8);
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    h.bits = u16(info + 14);
    compression = u32(info + 16);
    std::int32_t ppmX = i32(info + 24), ppmY = i32(info + 28);
    // An inch is 0.0254 metres, so 2835 pixels per metre give 72.009 dpi. Zero or negative values
    // leave the resolution absent.
    if (ppmX > 0) h.dpiX = ppmX * 0.0254;
    if (ppmY > 0) h.dpiY = ppmY * 0.0254;
    colours = u32(info + 32);
  }
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
    return fail(error, "BMP: unsupported depth of " + std::to_string(h.bits) + " bits");
  if (compression != kRgb && !((compression == kBitfields || compression == kAlphaBitfields) &&
                               (h.bits == 16 || h.bits == 32)))
    return fail(error, "BMP: unsupported compression " + std::to_string(compression));
  // Must come before the stride arithmetic, which needs positive sides: a zero width would make
  // the stride 0 and the length test below divide by it.
  if (!checkPageSize(h.width, h.height, h.bits, "BMP", error)) return false;

  // Offset of the first byte after the headers, where a palette starts; masks stored behind the
  // header push it further.
  std::uint64_t tables = 14 + std::uint64_t(infoSize);
  if (compression != kRgb) {
    std::uint32_t masks[3];
    // Headers of 52 bytes or more hold the masks inside themselves, at file offset 54. A 40-byte
    // header has them right behind it, and only then does `tables` move, by 12 bytes or by 16 with
    // an alpha mask.
    std::uint64_t at = infoSize >= 52 ? 14 + 40 : tables;
    if (at + 12 > size) return fail(error, "BMP: the colour masks are cut short");
    for (int i = 0; i < 3; ++i) masks[i] = u32(&f[at + 4 * i]);
    if (infoSize < 52) tables += compression == kAlphaBitfields ? 16 : 12;
    h.red = Channel::of(masks[0]);
    h.green = Channel::of(masks[1]);
    h.blue = Channel::of(masks[2]);
  } else if (h.bits == 16) {
    // Without masks, 16 bits hold five each of red, green and blue, with the top bit unused.
    h.red = Channel::of(0x7c00);
    h.green = Channel::of(0x03e0);
    h.blue = Channel::of(0x001f);
  }

  if (h.bits <= 8) {
    // A count of 0 means the full palette, 16 entries at 4 bits; a larger claim is cut to what the
    // indices can reach.
    std::uint64_t count = colours ? colours : (1u << h.bits);
    count = std::min<std::uint64_t>(count, 1u << h.bits);
    const int entry = core ? 3 : 4;
    if (tables + count * entry > size) return fail(error, "BMP: the colour table is cut short");
    h.palette.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint8_t* e = &f[tables + i * entry];
      // Entries are stored blue, green, red; the fourth byte, where there is one, is skipped.
      h.palette[i] = Rgb{e[2], e[1], e[0]};
    }
    h.kind = pixel::classifyPalette(h.palette);
    // Only 1-bit pages stay line art; deeper palettes of black and white are grey pages.
    if (h.kind == PaletteKind::BlackWhite && h.bits != 1) h.kind = PaletteKind::Grey;
    h.outBits = h.kind == PaletteKind::BlackWhite ? 1 : h.kind == PaletteKind::Grey ? 8 : 24;
  }

  // Rows are padded to 4 bytes: 10 pixels at 24 bits take 30 bytes of data and a stride of 32.
  h.stride = ((std::uint64_t(h.bits) * h.width + 31) / 32) * 4;
  // Three such rows need 2 * 32 + 30 = 94 bytes. The test below divides first, so the product
  // after it is known to fit in the file.
  const std::uint64_t rowBytes = (std::uint64_t(h.bits) * h.width + 7) / 8;
  if (h.pixelOffset < tables) return fail(error, "BMP: the pixel data overlaps the headers");
  // The last row may lack its padding; everything before it must be there in full.
  if (h.pixelOffset > size || (size - h.pixelOffset) / h.stride < std::uint64_t(h.height - 1) ||
      size - h.pixelOffset - h.stride * (h.height - 1) < rowBytes)
    return fail(error, "BMP: the header promises " + std::to_string(h.width) + " x " +
                           std::to_string(h.height) + " pixels but the file is too short");
  return true;
}

class BmpSource final : public SinglePageSource {
 public:
  // The header must come from parse() over these same bytes, as its offsets point into them.
  BmpSource(std::vector<std::uint8_t> bytes, ImageProperties props, Header header)
      : SinglePageSource(Format::BMP, std::move(bytes), std::move(props)), h_(std::move(header)) {}

 protected:
  std::unique_ptr<Bitmap> decode(std::string* error) const override {
    auto page = allocatePage(h_.width, h_.height, h_.outBits, "BMP", error);
    if (!page) return nullptr;
    // One row of unpacked indices, reused for each row; deeper pages leave it empty.
    std::vector<std::uint8_t> indices(h_.bits <= 8 ? static_cast<std::size_t>(h_.width) : 0);
    // With one black and one white entry the file's bits can be copied whole. A single entry, or
    // two equal ones, goes through the palette lookup instead, since there a set bit need not
    // differ from a clear one.
    const bool plainBits =
        h_.outBits == 1 && h_.palette.size() == 2 && h_.palette[0] != h_.palette[1];
    // A white entry 0 makes a clear bit white, the reverse of the bitmap's rule, so the row is
    // flipped.
    const bool invertBits = plainBits && h_.palette[0].r == 255;
    // Counts the pixel bytes without padding, which the last row of the file may lack.
    const std::size_t bitRow = static_cast<std::size_t>((h_.width + 7) / 8);
    for (std::int64_t y = 0; y < h_.height; ++y) {
      // Bottom-up files store the last row first: at height 3, page row 0 is file row 2.
      const std::int64_t fileRow = h_.topDown ? y : h_.height - 1 - y;
      const std::uint8_t* src = bytes_.data() + h_.pixelOffset + h_.stride * fileRow;
      std::uint8_t* dst = page->row(y);
      if (plainBits) {
        std::memcpy(dst, src, bitRow);
        if (invertBits) pixel::invertBytes(dst, bitRow);
      } else if (h_.bits <= 8) {
        pixel::unpackIndices(src, indices.data(), h_.width, h_.bits);
        if (h_.outBits == 1)
          pixel::indicesToBits(indices.data(), dst, h_.width, h_.palette);
        else if (h_.outBits == 8)
          pixel::indicesToGrey(indices.data(), dst, h_.width, h_.palette);
        else
          pixel::indicesToRgb(indices.data(), dst, h_.width, h_.palette);
      } else if (h_.bits == 24) {
        for (std::int64_t x = 0; x < h_.width; ++x) {
          dst[3 * x] = src[3 * x + 2];
          dst[3 * x + 1] = src[3 * x + 1];
          dst[3 * x + 2] = src[3 * x];
        }
      } else if (h_.bits == 32 && h_.red.mask == 0) {  // plain 32 bits: blue, green, red, unused
        for (std::int64_t x = 0; x < h_.width; ++x) {
          dst[3 * x] = src[4 * x + 2];
          dst[3 * x + 1] = src[4 * x + 1];
          dst[3 * x + 2] = src[4 * x];
        }
      } else {
        // Only 16 and 32 bits with masks get here, so a pixel is 2 or 4 bytes.
        const int step = h_.bits / 8;
        for (std::int64_t x = 0; x < h_.width; ++x) {
          std::uint32_t px = step == 2 ? u16(src + 2 * x) : u32(src + 4 * x);
          dst[3 * x] = h_.red.get(px);
          dst[3 * x + 1] = h_.green.get(px);
          dst[3 * x + 2] = h_.blue.get(px);
        }
      }
    }
    return page;
  }

 private:
  Header h_;
};

}  // namespace

bool sniff(const std::uint8_t* bytes, std::size_t length) {
  return startsWith(bytes, length, "BM");
}

// Parses the headers only; pixels wait for decode(), but a file too short for its rows is already
// refused here. `bytes` and `h` are moved last, once the properties have been taken from them.
std::unique_ptr<ImageSource> open(std::vector<std::uint8_t> bytes, std::string* error) {
  Header h;
  if (!parse(bytes, h, error)) return nullptr;
  ImageProperties props;
  props.pixelWidth = h.width;
  props.pixelHeight = h.height;
  props.dpiWidth = h.dpiX;
  props.dpiHeight = h.dpiY;
  props.bitsPerPixel = h.outBits;
  return std::make_unique<BmpSource>(std::move(bytes), std::move(props), std::move(h));
}

}  // namespace fb::image::bmp
