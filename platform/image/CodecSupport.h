#pragma once
// What the codecs of the format folders share: the page-size limits, error reporting, the layouts
// the encoders take, and the decoders' source objects. Not part of the library's interface.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/Bitmap.h"
#include "platform/image/ImageSource.h"

namespace fb::image::detail {

// No scanned page comes near this; a file asking for more is corrupt or hostile.
inline constexpr std::uint64_t kMaxPageBytes = std::uint64_t(4) << 30;
// The longest side a Bitmap takes.
inline constexpr std::int64_t kMaxSide = std::int64_t(1) << 20;
// The most pixels a decoder takes, whatever their depth: above the largest colour page the
// writers store (4 GiB at 24 bits is 1.43 billion pixels), far below what a header can declare
// (a 30-byte GIF may declare a screen of 65535 x 65535).
inline constexpr std::uint64_t kMaxPagePixels = std::uint64_t(1) << 31;

// Whether the bytes begin with `magic` (its length counts, so a magic may hold NUL bytes).
inline bool startsWith(const std::uint8_t* bytes, std::size_t length, std::string_view magic) {
  return bytes && length >= magic.size() && std::memcmp(bytes, magic.data(), magic.size()) == 0;
}

// Stores the message (when asked for) and returns false, so that failures read as one line.
inline bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Refuses a page whose size is not positive, whose side passes kMaxSide, whose pixels pass
// kMaxPagePixels or whose storage (at `bitsPerPixel`) would pass kMaxPageBytes. Decoders call it
// on the declared size before they allocate anything for the page. Computed in 64 bits.
bool checkPageSize(std::int64_t width, std::int64_t height, int bitsPerPixel, const char* format,
                   std::string* error);
// A packed 1-, 8- or 24-bit page after the size check; nullptr with a message otherwise.
std::unique_ptr<Bitmap> allocatePage(std::int64_t width, std::int64_t height, int bitsPerPixel,
                                     const char* format, std::string* error);

// The layouts every encoder takes: 1-bit, 8-bit grey and 24-bit RGB, rows at least packed.
enum class Layout { Bits1, Grey8, Rgb24 };
std::optional<Layout> encoderLayout(const Bitmap& bitmap, const char* format, std::string* error);

// Resolution as written into files: positive and finite, else 72.
double sanitizeDpi(double dpi);

// The base of every decoder's source: it holds the file bytes and the format.
class SourceBase : public ImageSource {
 public:
  SourceBase(Format format, std::vector<std::uint8_t> bytes)
      : format_(format), bytes_(std::move(bytes)) {}
  Format format() const override { return format_; }
  const std::vector<std::uint8_t>& bytes() const override { return bytes_; }

 protected:
  Format format_;
  std::vector<std::uint8_t> bytes_;
};

// A source of one page whose properties were read when it was opened.
class SinglePageSource : public SourceBase {
 public:
  SinglePageSource(Format format, std::vector<std::uint8_t> bytes, ImageProperties properties)
      : SourceBase(format, std::move(bytes)), properties_(std::move(properties)) {}
  std::size_t count() const override { return 1; }
  std::optional<ImageProperties> propertiesAt(std::size_t index) const override;
  std::unique_ptr<Bitmap> bitmapAt(std::size_t index, std::string* error) const override;

 protected:
  virtual std::unique_ptr<Bitmap> decode(std::string* error) const = 0;
  ImageProperties properties_;
};

}  // namespace fb::image::detail
