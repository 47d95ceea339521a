/*
 * Checks a SANE frame's parameters and turns its lines into TWAIN rows. frameLayout() comes first:
 * the converters check nothing themselves and rely on the depths, width and line length it
 * accepted. Grey and RGB frames then go through convertLine(), while single-colour frames go
 * through placeChannel(), one call per colour into the same row. The functions keep no state
 * between calls.
 */
#include "sources/sane/PixelFormat.h"

#include <cstring>
#include <type_traits>

namespace fb::sanebridge {

int bitsPerPixel(TwainPixel pixel) {
  switch (pixel) {
    case TwainPixel::BlackWhite:
      return 1;
    case TwainPixel::Gray:
      return 8;
    case TwainPixel::Rgb:
      return 24;
  }
  return 24;
}

int samplesPerPixel(TwainPixel pixel) {
  return pixel == TwainPixel::Rgb ? 3 : 1;
}

int bitsPerSample(TwainPixel pixel) {
  return pixel == TwainPixel::BlackWhite ? 1 : 8;
}

std::int64_t twainBytesPerLine(TwainPixel pixel, std::int64_t width) {
  switch (pixel) {
    case TwainPixel::BlackWhite:
      // Rounds up to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes.
      return (width + 7) / 8;
    case TwainPixel::Gray:
      return width;
    case TwainPixel::Rgb:
      return width * 3;
  }
  return width * 3;
}

int frameFormatCode(const SANE_Parameters& p) {
  std::underlying_type_t<SANE_Frame> code;
  static_assert(sizeof code == sizeof p.format);
  // The bytes are copied because loading an enum object that holds a code outside its range is
  // undefined behaviour in C++. The assertion above keeps the copy the same size as the field.
  std::memcpy(&code, &p.format, sizeof code);
  return static_cast<int>(code);
}

TwainPixel FrameLayout::pixel() const {
  if (format == SANE_FRAME_GRAY) return depth == 1 ? TwainPixel::BlackWhite : TwainPixel::Gray;
  return TwainPixel::Rgb;
}

bool FrameLayout::singleChannel() const {
  return format == SANE_FRAME_RED || format == SANE_FRAME_GREEN || format == SANE_FRAME_BLUE;
}

int FrameLayout::channel() const {
  // Red and every format that is not a single colour give 0, so the result means something only
  // when singleChannel() is true.
  return format == SANE_FRAME_GREEN ? 1 : format == SANE_FRAME_BLUE ? 2 : 0;
}

namespace {

// Bytes the pixels of one device line take.
std::int64_t deviceBytesNeeded(int format, int depth, std::int64_t width) {
  if (depth == 1) return (width + 7) / 8;
  // A single-colour frame carries one sample per pixel although its page is RGB. At 16 bits and
  // 100 pixels, an RGB line needs 100 * 3 * 2 = 600 bytes and a red one 200.
  const std::int64_t samples = format == SANE_FRAME_RGB ? 3 : 1;
  return width * samples * (depth / 8);
}

}  // namespace

std::optional<FrameLayout> frameLayout(const SANE_Parameters& p, std::string* why) {
  auto refuse = [&](const std::string& reason) -> std::optional<FrameLayout> {
    if (why) *why = reason;
    return std::nullopt;
  };
  FrameLayout layout;
  layout.format = frameFormatCode(p);
  layout.depth = p.depth;
  layout.width = p.pixels_per_line;
  // A page of no lines is no page; some backends say 0 where they mean "not known yet".
  layout.lines = p.lines <= 0 ? -1 : p.lines;
  layout.deviceBytesPerLine = p.bytes_per_line;
  layout.lastFrame = p.last_frame != SANE_FALSE;

  // Depth is checked per format, so a 1-bit layout is always grey; pixel() and convertLine()
  // depend on that.
  switch (layout.format) {
    case SANE_FRAME_GRAY:
      if (p.depth != 1 && p.depth != 8 && p.depth != 16)
        return refuse("grey frames of " + std::to_string(p.depth) + " bits are not supported");
      break;
    case SANE_FRAME_RGB:
    case SANE_FRAME_RED:
    case SANE_FRAME_GREEN:
    case SANE_FRAME_BLUE:
      if (p.depth != 8 && p.depth != 16)
        return refuse("colour frames of " + std::to_string(p.depth) + " bits are not supported");
      break;
    default:
      return refuse("frame format " + std::to_string(layout.format) + " is not supported");
  }
  if (layout.width <= 0) return refuse("the device reports lines without pixels");
  // The width is bounded before the byte count is worked out from it. At the limit of 1048576
  // pixels, an RGB row is 3145728 bytes.
  if (layout.width > kMaxPageWidth)
    return refuse("lines of " + std::to_string(layout.width) + " pixels are too wide");
  // A longer device line is accepted as padding. A shorter one is refused, since the converters
  // would read past its end.
  if (layout.deviceBytesPerLine < deviceBytesNeeded(layout.format, p.depth, layout.width))
    return refuse("the device's lines of " + std::to_string(layout.deviceBytesPerLine) +
                  " bytes cannot hold " + std::to_string(layout.width) + " pixels");
  return layout;
}

bool continuesPage(const FrameLayout& first, const FrameLayout& next) {
  // Line counts and padding are not compared, so each frame has to be read with its own
  // deviceBytesPerLine.
  return first.singleChannel() && next.singleChannel() && first.width == next.width &&
         first.depth == next.depth;
}

namespace {

std::uint16_t sample16(const std::uint8_t* p) {
  std::uint16_t v;
  // memcpy also works at odd addresses, where reading through a 16-bit pointer would not be valid.
  std::memcpy(&v, p, sizeof v);  // native byte order
  return v;
}

}  // namespace

void convertLine(const FrameLayout& layout, const std::uint8_t* in, std::uint8_t* out) {
  // This is the TWAIN row length, not the device's, so padding in the input is never read.
  const std::int64_t line = layout.bytesPerLine();
  if (layout.depth == 1) {
    for (std::int64_t i = 0; i < line; ++i) out[i] = static_cast<std::uint8_t>(~in[i]);
    // The bits after the last pixel stay clear, as a TWAIN line pads them.
    if (const int used = static_cast<int>(layout.width % 8); used != 0)
      out[line - 1] &= static_cast<std::uint8_t>(0xFF << (8 - used));
    return;
  }
  if (layout.depth == 8) {
    std::memcpy(out, in, static_cast<std::size_t>(line));
    return;
  }
  for (std::int64_t i = 0; i < line; ++i)
    out[i] = static_cast<std::uint8_t>(sample16(in + 2 * i) >> 8);
}

// Writes every third byte and leaves the other two channels alone, so frames may arrive in any
// colour order. Green of pixel 2 goes to out[3 * 2 + 1], byte 7.
void placeChannel(const FrameLayout& layout, const std::uint8_t* in, std::uint8_t* out) {
  const int c = layout.channel();
  if (layout.depth == 8) {
    for (std::int64_t x = 0; x < layout.width; ++x) out[3 * x + c] = in[x];
  } else {
    for (std::int64_t x = 0; x < layout.width; ++x)
      out[3 * x + c] = static_cast<std::uint8_t>(sample16(in + 2 * x) >> 8);
  }
}

}  // namespace fb::sanebridge
