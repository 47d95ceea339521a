// GIF through giflib. Line art and grey keep their exact values in a 2- or 256-entry palette;
// colour pages are quantised to 256 colours with dithering by libimagequant.

#include "platform/image/gif/GifCodec.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/image/CodecSupport.h"
#include "platform/image/PixelOps.h"

namespace fb::image::gif {
namespace {

using detail::Layout;

// libimagequant's speed 1-10: above 8 the palette gets visibly worse, below it a scanned page
// takes seconds.
constexpr int kQuantiseSpeed = 8;

// GifErrorString returns null for a code it does not know, 0 among them; the fallback text keeps
// std::string from being built from a null pointer.
std::string gifError(int code) {
  const char* text = GifErrorString(code);
  return std::string("GIF: ") + (text ? text : "write error");
}

// giflib calls this for each piece of output, and UserData is the Bytes that encode() passed to
// EGifOpen. giflib compares the returned count with the requested one, so returning 0 turns a
// failed allocation into an ordinary write error. The exception has to stop here because it must
// not unwind through giflib's C code.
int onWrite(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

struct MapDeleter {
  void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

struct LiqAttr {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct LiqImage {
  void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct LiqResult {
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// libimagequant asks for rows through this callback, so quantise() need not build an RGBA copy of
// the page. `user` is the bitmap given to liq_image_create_custom and has to outlive the
// liq_image. Alpha is fixed at 255, fully opaque.
void rgbRow(liq_color out[], int row, int width, void* user) {
  const auto* src = static_cast<const Bitmap*>(user)->row(row);
  for (int x = 0; x < width; ++x)
    out[x] = liq_color{src[3 * x], src[3 * x + 1], src[3 * x + 2], 255};
}

// A colour page as palette indices, one byte a pixel, with its palette padded to 256 entries.
bool quantise(const Bitmap& bmp, std::vector<std::uint8_t>& indices, ColourMap& map,
              std::string* error) {
  std::unique_ptr<liq_attr, LiqAttr> attr(liq_attr_create());
  if (!attr) return detail::fail(error, "GIF: cannot start the colour quantiser");
  liq_set_max_colors(attr.get(), 256);
  liq_set_speed(attr.get(), kQuantiseSpeed);
  const int w = static_cast<int>(bmp.pixelsWide()), h = static_cast<int>(bmp.pixelsHigh());
  // Declared after attr and before result, so destruction runs result, image, attr.
  std::unique_ptr<liq_image, LiqImage> image(
      liq_image_create_custom(attr.get(), rgbRow, const_cast<Bitmap*>(&bmp), w, h, 0));
  if (!image) return detail::fail(error, "GIF: cannot hand the page to the colour quantiser");
  liq_result* raw = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK || !raw)
    return detail::fail(error, "GIF: the colours could not be quantised");
  std::unique_ptr<liq_result, LiqResult> result(raw);
  liq_set_dithering_level(result.get(), 1.0f);
  indices.resize(static_cast<std::size_t>(w) * h);
  if (liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()) != LIQ_OK)
    return detail::fail(error, "GIF: the page could not be mapped to its palette");
  // Read after the remap, because libimagequant may still adjust the colours while remapping; a
  // palette taken earlier could disagree with the indices.
  const liq_palette* palette = liq_get_palette(result.get());
  // giflib accepts only power-of-two map sizes. With a palette of 200 colours, entries 200 to 255
  // are filled with black and no index refers to them.
  map.reset(GifMakeMapObject(256, nullptr));
  if (!map) return detail::fail(error, "GIF: not enough memory");
  for (int i = 0; i < 256; ++i) {
    GifColorType c{0, 0, 0};
    if (i < static_cast<int>(palette->count))
      c = GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    map->Colors[i] = c;
  }
  return true;
}

// Makes the sample its own index: for Bits1, entry 0 is black and entry 1 is 1 * 255 = 255, white;
// for grey, entry 90 is grey 90. The result is null when giflib cannot allocate the map, which
// encode() checks.
ColourMap fixedMap(Layout layout) {
  const int n = layout == Layout::Bits1 ? 2 : 256;
  ColourMap map(GifMakeMapObject(n, nullptr));
  if (map)
    for (int i = 0; i < n; ++i) {
      auto v = static_cast<GifByteType>(layout == Layout::Bits1 ? i * 255 : i);
      map->Colors[i] = GifColorType{v, v, v};
    }
  return map;
}

// Closes the file on early returns, where the first failure is already reported and a second code
// would add nothing. The path that succeeds releases the pointer and closes the file itself.
struct GifCloser {
  void operator()(GifFileType* g) const {
    int ignored = 0;
    EGifCloseFile(g, &ignored);
  }
};

}  // namespace

std::optional<Bytes> encode(std::span<const EncodePage> pages, const EncodeOptions&,
                            std::string* error) {
  const Bitmap& bitmap = *pages.front().bitmap;
  auto layout = detail::encoderLayout(bitmap, "GIF", error);
  if (!layout) return std::nullopt;
  const std::int64_t w = bitmap.pixelsWide(), h = bitmap.pixelsHigh();
  // GIF stores width and height in 16 bits. The test runs on the 64-bit values, before they are
  // narrowed to int for giflib.
  if (w > 65535 || h > 65535) {
    detail::fail(error, "GIF: an image of " + std::to_string(w) + " x " + std::to_string(h) +
                            " pixels is too large for the format");
    return std::nullopt;
  }
  try {
    std::vector<std::uint8_t> indices;  // colour pages: all rows; otherwise one row
    ColourMap map;
    if (*layout == Layout::Rgb24) {
      if (!quantise(bitmap, indices, map, error)) return std::nullopt;
    } else {
      map = fixedMap(*layout);
      indices.resize(static_cast<std::size_t>(w));
    }
    if (!map) {
      detail::fail(error, "GIF: not enough memory");
      return std::nullopt;
    }

    // Declared before gif so that it is destroyed after it: closing the file on an early return
    // still writes through onWrite into this vector.
    Bytes out;
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, onWrite, &code));
    if (!gif) {
      detail::fail(error, gifError(code));
      return std::nullopt;
    }
    // Reads gif->Error, so it can be used only while gif still owns the file.
    auto failed = [&]() {
      detail::fail(error, gifError(gif->Error));
      return std::nullopt;
    };
    const int cw = static_cast<int>(w), ch = static_cast<int>(h);
    // The map goes in as the global table, and the null map in the image descriptor makes the
    // image use it. BitsPerPixel is 1 for the 2-entry map and 8 for 256 entries.
    if (EGifPutScreenDesc(gif.get(), cw, ch, map->BitsPerPixel, 0, map.get()) == GIF_ERROR ||
        EGifPutImageDesc(gif.get(), 0, 0, cw, ch, false, nullptr) == GIF_ERROR)
      return failed();
    for (std::int64_t y = 0; y < h; ++y) {
      GifPixelType* line;
      if (*layout == Layout::Rgb24) {
        // Quantised rows are packed without padding: at width 100, row 3 starts at index 300.
        line = indices.data() + y * w;
      } else {
        line = indices.data();
        if (*layout == Layout::Bits1)
          pixel::unpackIndices(bitmap.row(y), line, w, 1);  // the bit is the index: 0 black
        else
          std::memcpy(line, bitmap.row(y), static_cast<std::size_t>(w));  // grey is the index
      }
      if (EGifPutLine(gif.get(), line, cw) == GIF_ERROR) return failed();
    }
    // Released first because EGifCloseFile frees the structure, and the deleter must not close it
    // again. The result matters: closing writes the trailer, which can fail like any other write.
    GifFileType* raw = gif.release();
    if (EGifCloseFile(raw, &code) == GIF_ERROR) {
      detail::fail(error, gifError(code));
      return std::nullopt;
    }
    return out;
  } catch (const std::bad_alloc&) {
    detail::fail(error, "GIF: not enough memory");
    return std::nullopt;
  }
}

}  // namespace fb::image::gif
