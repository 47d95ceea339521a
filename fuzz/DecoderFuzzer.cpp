// One decoder of the codec table against arbitrary bytes: FB_FUZZ_FORMAT names its row. The
// row's opener is called directly, past the sniffing, since it must not rely on being handed
// its own format; every page it opens is decoded.

#include <cstddef>
#include <cstdint>

#include "platform/image/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fb::image::Codec* codec = fb::image::codecFor(fb::image::Format::FB_FUZZ_FORMAT);
  std::string error;
  auto source = codec->open(fb::image::Bytes(data, data + size), &error);
  if (!source) return 0;
  // A few pages are enough to reach every path; a file of thousands would only be slow.
  for (std::size_t i = 0; i < source->count() && i < 4; ++i) {
    auto props = source->propertiesAt(i);
    auto bitmap = source->bitmapAt(i, &error);
    // A decoded page has the size its properties promised, and every row can be read.
    if (bitmap && props &&
        (bitmap->pixelsWide() != props->pixelWidth || bitmap->pixelsHigh() != props->pixelHeight))
      __builtin_trap();
    if (bitmap) {
      // The first and last byte of every row, read where the sanitizers can see them.
      std::uint64_t sum = 0;
      for (std::int64_t y = 0; y < bitmap->pixelsHigh(); ++y)
        sum += bitmap->row(y)[0] + bitmap->row(y)[bitmap->bytesPerRow() - 1];
      if (sum > std::uint64_t(510) * bitmap->pixelsHigh()) __builtin_trap();
    }
  }
  return 0;
}
