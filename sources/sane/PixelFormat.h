#pragma once
// SANE frames turned into TWAIN pages. Pure.
//
// TWAIN pages here: 1-bit line art packed eight pixels a byte, most significant bit first, with
// 0 black (SANE sends 1 for black, so every bit is inverted); 8-bit grey (0 black); 24-bit RGB.
// 16-bit samples (native byte order, as SANE sends them) keep their high byte. A device line
// may be longer than its pixels need (padding at its end): only the pixels are taken.
// Three-pass devices send a page as one frame per colour; each frame's samples go into their
// channel of the RGB rows.

#include <sane/sane.h>

#include <cstdint>
#include <optional>
#include <string>

namespace fb::sanebridge {

enum class TwainPixel : int { BlackWhite = 0, Gray = 1, Rgb = 2 };

int bitsPerPixel(TwainPixel pixel);
int samplesPerPixel(TwainPixel pixel);
int bitsPerSample(TwainPixel pixel);
std::int64_t twainBytesPerLine(TwainPixel pixel, std::int64_t width);

// Pages wider than this are refused: a TWAIN line must be describable in 32 bits.
inline constexpr std::int64_t kMaxPageWidth = 1 << 20;

// The frame format of a parameter record as a number: backends send codes beyond the SANE_Frame
// enumeration (JPEG, infrared, ...), which are no valid value of that type.
int frameFormatCode(const SANE_Parameters& parameters);

struct FrameLayout {
  int format = SANE_FRAME_GRAY;
  int depth = 8;
  std::int64_t width = 0;               // pixels per line
  std::int64_t lines = -1;              // -1: not known until the frame ends
  std::int64_t deviceBytesPerLine = 0;  // as sent, with any padding
  bool lastFrame = true;

  TwainPixel pixel() const;
  bool singleChannel() const;  // one colour of a three-pass page
  int channel() const;         // 0 red, 1 green, 2 blue for a single-channel frame
  std::int64_t bytesPerLine() const { return twainBytesPerLine(pixel(), width); }
  bool lengthKnown() const { return lines >= 0; }
};

// The layout of a frame, or nullopt with a reason for one the bridge cannot use (compressed or
// vendor formats, 1-bit colour, a depth other than 1, 8 or 16, lines too short for their
// pixels, no pixels at all). A line count of 0 or below means unknown.
std::optional<FrameLayout> frameLayout(const SANE_Parameters& parameters, std::string* why);

// Whether a frame belongs to the same page as the first one: same width and depth, and a
// single colour that follows single colours.
bool continuesPage(const FrameLayout& first, const FrameLayout& next);

// One device line of a whole-page frame (grey or RGB) into a TWAIN line of bytesPerLine().
void convertLine(const FrameLayout& layout, const std::uint8_t* deviceLine, std::uint8_t* out);

// One device line of a single-colour frame into its channel of a TWAIN RGB line of width × 3.
void placeChannel(const FrameLayout& layout, const std::uint8_t* deviceLine, std::uint8_t* out);

}  // namespace fb::sanebridge
