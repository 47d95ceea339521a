// GIF through giflib: the first frame on a white canvas of the logical screen's size. A grey
// palette gives a grey page (a two-entry black-and-white one a 1-bit page), any other an RGB
// page; the transparent entry is white.

#include "platform/image/gif/GifCodec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/image/CodecSupport.h"
#include "platform/image/PixelOps.h"

namespace fb::image::gif {

using namespace detail;
namespace {

using pixel::PaletteKind;
using pixel::Rgb;

// A 12-bit LZW code stands for at most 4096 pixels (narrower codes for fewer), so a byte of
// image data holds fewer than 4096 * 8 / 12 of them: a frame that claims more lies.
constexpr std::uint64_t kLzwPixelsPerByte = 2731;
// The canvas a frame may leave white whatever its data: a page of 8000 x 8000 pixels.
constexpr std::uint64_t kFreeCanvasPixels = std::uint64_t(1) << 26;

struct Reader {
  const std::vector<std::uint8_t>* bytes = nullptr;
  std::size_t position = 0;
};

int onRead(GifFileType* gif, GifByteType* out, int length) {
  auto* r = static_cast<Reader*>(gif->UserData);
  std::size_t n = std::min<std::size_t>(length < 0 ? 0 : length, r->bytes->size() - r->position);
  if (n > 0) std::memcpy(out, r->bytes->data() + r->position, n);  // empty bytes have no data
  r->position += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* g) const {
    int ignored = 0;
    DGifCloseFile(g, &ignored);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

std::string gifError(int code) {
  const char* text = GifErrorString(code);
  return std::string("GIF: ") + (text ? text : "unreadable file");
}

// The first frame's place, palette and transparency, read up to its pixel data.
struct Frame {
  std::int64_t screenW = 0, screenH = 0;
  std::int64_t left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<Rgb> palette;
  int transparent = -1;
  int outBits = 24;
};

bool readToFirstFrame(GifFileType* gif, Frame& f, std::string* error) {
  f.screenW = gif->SWidth;
  f.screenH = gif->SHeight;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return fail(error, gifError(gif->Error));
    if (type == TERMINATE_RECORD_TYPE) return fail(error, "GIF: the file holds no image");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return fail(error, gifError(gif->Error));
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
          f.transparent = gcb.TransparentColor;
      }
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
          return fail(error, gifError(gif->Error));
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return fail(error, gifError(gif->Error));
    const GifImageDesc& d = gif->Image;
    f.left = d.Left;
    f.top = d.Top;
    f.width = d.Width;
    f.height = d.Height;
    f.interlaced = d.Interlace;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0) return fail(error, "GIF: the image has no palette");
    for (int i = 0; i < map->ColorCount; ++i)
      f.palette.push_back(Rgb{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    if (f.transparent >= 0 && f.transparent < static_cast<int>(f.palette.size()))
      f.palette[f.transparent] = Rgb{255, 255, 255};
    // A frame that leaves part of the canvas uncovered shows white there, which a black-and-white
    // palette can hold too; the screen is grown to the frame when it claims less.
    f.screenW = std::max(f.screenW, f.left + f.width);
    f.screenH = std::max(f.screenH, f.top + f.height);
    PaletteKind kind = pixel::classifyPalette(f.palette);
    f.outBits = kind == PaletteKind::BlackWhite ? 1 : kind == PaletteKind::Grey ? 8 : 24;
    if (!checkPageSize(f.screenW, f.screenH, f.outBits, "GIF", error)) return false;
    if (f.width <= 0 || f.height <= 0) return fail(error, "GIF: the image has no pixels");
    const auto* reader = static_cast<const Reader*>(gif->UserData);
    const std::uint64_t data = reader->bytes->size() - reader->position;
    const std::uint64_t holdable = data * kLzwPixelsPerByte + 4096;
    if (std::uint64_t(f.width) * std::uint64_t(f.height) > holdable)
      return fail(error, "GIF: " + std::to_string(data) + " bytes of image data cannot hold " +
                             std::to_string(f.width) + " x " + std::to_string(f.height) +
                             " pixels");
    // White around a small frame costs no data, so a few bytes could ask for gigabytes of it:
    // beyond kFreeCanvasPixels the canvas, too, must be one the data could have filled.
    const std::uint64_t canvas = std::uint64_t(f.screenW) * std::uint64_t(f.screenH);
    if (canvas > kFreeCanvasPixels && canvas > holdable)
      return fail(error, "GIF: " + std::to_string(data) + " bytes of image data cannot fill a " +
                             std::to_string(f.screenW) + " x " + std::to_string(f.screenH) +
                             " screen");
    return true;
  }
}

GifHandle openHandle(const std::vector<std::uint8_t>& bytes, Reader& reader, std::string* error) {
  reader.bytes = &bytes;
  reader.position = 0;
  int code = 0;
  GifHandle gif(DGifOpen(&reader, onRead, &code));
  if (!gif) fail(error, gifError(code));
  return gif;
}

void whitenRow(Bitmap& page, std::int64_t y) {
  std::memset(page.row(y), 0xff, static_cast<std::size_t>(page.bytesPerRow()));  // every depth
}

class GifSource final : public SinglePageSource {
 public:
  GifSource(std::vector<std::uint8_t> bytes, ImageProperties props)
      : SinglePageSource(Format::GIF, std::move(bytes), std::move(props)) {}

 protected:
  std::unique_ptr<Bitmap> decode(std::string* error) const override {
    Reader reader;
    GifHandle gif = openHandle(bytes_, reader, error);
    if (!gif) return nullptr;
    Frame f;
    if (!readToFirstFrame(gif.get(), f, error)) return nullptr;
    auto page = allocatePage(f.screenW, f.screenH, f.outBits, "GIF", error);
    if (!page) return nullptr;
    std::vector<GifPixelType> line(static_cast<std::size_t>(f.width));
    std::vector<std::uint8_t> converted(static_cast<std::size_t>(f.width) * 3 + 1);
    const std::int64_t bytesPerPixel = f.outBits == 24 ? 3 : 1;
    // Interlaced rows arrive in four passes: every 8th from 0, every 8th from 4, every 4th
    // from 2, every 2nd from 1.
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = f.interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int start = f.interlaced ? kStart[pass] : 0, step = f.interlaced ? kStep[pass] : 1;
      for (std::int64_t y = start; y < f.height; y += step) {
        if (DGifGetLine(gif.get(), line.data(), static_cast<int>(f.width)) == GIF_ERROR) {
          fail(error, gifError(gif->Error));
          return nullptr;
        }
        // Each row is made white just before its pixels arrive, and the rest of the canvas
        // once the frame is whole: a file that fails early costs no pass over the page.
        whitenRow(*page, f.top + y);
        std::uint8_t* dst = page->row(f.top + y);
        if (f.outBits == 1) {
          // Bits are placed one by one: the frame may start inside a byte.
          for (std::int64_t x = 0; x < f.width; ++x) {
            std::int64_t px = f.left + x;
            auto bit = static_cast<std::uint8_t>(0x80 >> (px & 7));
            if (pixel::paletteEntry(f.palette, line[x]).r == 255)
              dst[px >> 3] |= bit;
            else
              dst[px >> 3] &= static_cast<std::uint8_t>(~bit);
          }
        } else if (f.outBits == 8) {
          pixel::indicesToGrey(line.data(), dst + f.left, f.width, f.palette);
        } else {
          pixel::indicesToRgb(line.data(), converted.data(), f.width, f.palette);
          std::memcpy(dst + f.left * bytesPerPixel, converted.data(),
                      static_cast<std::size_t>(f.width * 3));
        }
      }
    }
    for (std::int64_t y = 0; y < page->pixelsHigh(); ++y)
      if (y < f.top || y >= f.top + f.height) whitenRow(*page, y);
    return page;
  }
};

}  // namespace

bool sniff(const std::uint8_t* bytes, std::size_t length) {
  return startsWith(bytes, length, "GIF87a") || startsWith(bytes, length, "GIF89a");
}

std::unique_ptr<ImageSource> open(std::vector<std::uint8_t> bytes, std::string* error) {
  ImageProperties props;
  {
    Reader reader;
    GifHandle gif = openHandle(bytes, reader, error);
    if (!gif) return nullptr;
    Frame f;
    if (!readToFirstFrame(gif.get(), f, error)) return nullptr;
    props.pixelWidth = f.screenW;
    props.pixelHeight = f.screenH;
    props.bitsPerPixel = f.outBits;
  }
  return std::make_unique<GifSource>(std::move(bytes), std::move(props));
}

}  // namespace fb::image::gif
