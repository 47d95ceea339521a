// SANE frames into TWAIN rows: which layouts are taken, and what each byte becomes.

#include "sources/sane/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace fb::sanebridge;

namespace {

// Fills in the record a backend would send. Width and bytes per line are given apart so that a
// case can have padding or lines that are too short.
SANE_Parameters params(SANE_Frame format, int depth, int width, int bytesPerLine, int lines,
                       bool last = true) {
  SANE_Parameters p{};
  p.format = format;
  p.depth = depth;
  p.pixels_per_line = width;
  p.bytes_per_line = bytesPerLine;
  p.lines = lines;
  p.last_frame = last ? SANE_TRUE : SANE_FALSE;
  return p;
}

// A record with a frame code beyond the SANE_Frame enumeration, as some backends send.
SANE_Parameters withFormatCode(SANE_Parameters p, int code) {
  // Goes through memcpy, as a cast to the enumeration would be undefined for a code outside its
  // range.
  std::memcpy(&p.format, &code, sizeof code);
  return p;
}

}  // namespace

// The expected line is always the TWAIN one: 100 one-bit pixels round up to 13 bytes, 16-bit
// samples shrink to one byte each, and padding is gone. A single colour pass already counts as
// RGB, so 7 pixels give 21 bytes although the device sends 14.
TEST(PixelFormat, LayoutsTheBridgeTakes) {
  struct Case {
    const char* name;
    SANE_Parameters p;
    TwainPixel pixel;
    std::int64_t twainLine;
    bool single;
  } cases[] = {
      {"line art", params(SANE_FRAME_GRAY, 1, 100, 13, 10), TwainPixel::BlackWhite, 13, false},
      {"grey", params(SANE_FRAME_GRAY, 8, 100, 100, 10), TwainPixel::Gray, 100, false},
      {"grey 16", params(SANE_FRAME_GRAY, 16, 100, 200, 10), TwainPixel::Gray, 100, false},
      {"colour", params(SANE_FRAME_RGB, 8, 100, 300, 10), TwainPixel::Rgb, 300, false},
      {"colour 16", params(SANE_FRAME_RGB, 16, 100, 600, 10), TwainPixel::Rgb, 300, false},
      {"red pass", params(SANE_FRAME_RED, 8, 100, 100, 10, false), TwainPixel::Rgb, 300, true},
      {"blue pass 16", params(SANE_FRAME_BLUE, 16, 7, 14, 10), TwainPixel::Rgb, 21, true},
      {"padded grey", params(SANE_FRAME_GRAY, 8, 100, 128, 10), TwainPixel::Gray, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto layout = frameLayout(c.p, &why);
    ASSERT_TRUE(layout) << why;
    EXPECT_EQ(layout->pixel(), c.pixel);
    EXPECT_EQ(layout->bytesPerLine(), c.twainLine);
    EXPECT_EQ(layout->singleChannel(), c.single);
    // The device's own line length is kept beside the TWAIN one, as it is the step from one line
    // to the next in the data read.
    EXPECT_EQ(layout->deviceBytesPerLine, c.p.bytes_per_line);
  }
}

// Each record breaks one rule. The 38 bytes of the 1-bit colour line are enough for its 300 bits,
// so the depth is what is refused; 299 bytes are one short of 100 RGB pixels; and 150 bytes would
// do for 100 samples of 8 bits but not of 16.
TEST(PixelFormat, LayoutsTheBridgeRefuses) {
  struct Case {
    const char* name;
    SANE_Parameters p;
  } cases[] = {
      {"jpeg frames", withFormatCode(params(SANE_FRAME_GRAY, 8, 100, 100, 10), 0x0B)},
      {"infrared frames", withFormatCode(params(SANE_FRAME_GRAY, 8, 100, 100, 10), 0x0F)},
      {"1-bit colour", params(SANE_FRAME_RGB, 1, 100, 38, 10)},
      {"4-bit grey", params(SANE_FRAME_GRAY, 4, 100, 50, 10)},
      {"no pixels", params(SANE_FRAME_GRAY, 8, 0, 0, 10)},
      {"negative width", params(SANE_FRAME_GRAY, 8, -5, 10, 10)},
      {"lines shorter than their pixels", params(SANE_FRAME_RGB, 8, 100, 299, 10)},
      {"16-bit lines too short", params(SANE_FRAME_GRAY, 16, 100, 150, 10)},
      {"absurdly wide", params(SANE_FRAME_GRAY, 8, (1 << 20) + 1, (1 << 20) + 1, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(frameLayout(c.p, &why));
    // A refusal must give a reason, since the text is all that tells these cases apart.
    EXPECT_FALSE(why.empty());
  }
}

TEST(PixelFormat, UnknownLengthIsAnyCountBelowOne) {
  for (int lines : {-1, 0, -100}) {
    // The reason is optional: null is passed when the caller does not want it.
    auto layout = frameLayout(params(SANE_FRAME_GRAY, 8, 10, 10, lines), nullptr);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->lengthKnown()) << lines;
  }
  EXPECT_TRUE(frameLayout(params(SANE_FRAME_GRAY, 8, 10, 10, 1), nullptr)->lengthKnown());
}

TEST(PixelFormat, LineArtBitsAreInvertedAndThePaddingCleared) {
  // SANE: 1 is black. TWAIN here: 0 is black. 12 pixels leave 4 padding bits.
  auto layout = *frameLayout(params(SANE_FRAME_GRAY, 1, 12, 3, 1), nullptr);
  // Traced: 1011 0000 becomes 0100 1111, and the last four pixels, 0101, become 1010. The low half
  // of the second byte is padding and has to come out as 0.
  const std::uint8_t in[] = {0b10110000, 0b0101'1111, 0xEE};  // third byte is device padding
  // Starts with a pattern other than the result, so a byte that was not written would show.
  std::uint8_t out[2] = {0x55, 0x55};
  convertLine(layout, in, out);
  EXPECT_EQ(out[0], 0b01001111);
  EXPECT_EQ(out[1], 0b1010'0000);
}

TEST(PixelFormat, SixteenBitSamplesKeepTheirHighByte) {
  auto layout = *frameLayout(params(SANE_FRAME_RGB, 16, 2, 12, 1), nullptr);
  // The low byte is cut off, not rounded: 0x00FF becomes 0x00 and 0x7FFF becomes 0x7F.
  const std::uint16_t samples[] = {0x0000, 0x00FF, 0x0100, 0x7FFF, 0x8000, 0xFFFF};
  std::uint8_t in[12];
  std::memcpy(in, samples, sizeof in);  // native byte order, as SANE sends them
  std::uint8_t out[6];
  convertLine(layout, in, out);
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x7F, 0x80, 0xFF}));
}

TEST(PixelFormat, PaddingAtALinesEndIsLeftOut) {
  auto layout = *frameLayout(params(SANE_FRAME_GRAY, 8, 3, 6, 1), nullptr);
  const std::uint8_t in[] = {10, 20, 30, 99, 99, 99};
  // The fourth byte is a marker behind the 3-byte line; a copy of the device's 6 bytes would
  // overwrite it.
  std::uint8_t out[4] = {0, 0, 0, 0xAB};
  convertLine(layout, in, out);
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{10, 20, 30, 0xAB}))
      << "only the line's own bytes are written";
}

TEST(PixelFormat, EachPassFillsItsOwnChannel) {
  struct Case {
    SANE_Frame format;
    int channel;
  } cases[] = {{SANE_FRAME_RED, 0}, {SANE_FRAME_GREEN, 1}, {SANE_FRAME_BLUE, 2}};
  for (const Case& c : cases) {
    auto layout = *frameLayout(params(c.format, 8, 3, 3, 1), nullptr);
    const std::uint8_t in[] = {1, 2, 3};
    // Filled with a marker, so that the loop below sees both the bytes written and those left
    // alone. For the red pass, pixel 1 puts 2 at index 3, while indexes 4 and 5 stay 0xEE for the
    // other passes.
    std::vector<std::uint8_t> out(9, 0xEE);
    placeChannel(layout, in, out.data());
    for (int x = 0; x < 3; ++x)
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(out[3 * x + ch], ch == c.channel ? in[x] : 0xEE)
            << "frame " << c.format << " pixel " << x << " channel " << ch;
  }
  // The same for 16 bits: of 0xAB12 only the high byte is kept, and green puts it at index 1.
  auto deep = *frameLayout(params(SANE_FRAME_GREEN, 16, 1, 2, 1), nullptr);
  const std::uint16_t sample = 0xAB12;
  std::uint8_t in[2];
  std::memcpy(in, &sample, 2);
  std::uint8_t out[3] = {0, 0, 0};
  placeChannel(deep, in, out);
  EXPECT_EQ(out[1], 0xAB);
}

// The second and third records differ from red in width or in depth, and grey is tried on both
// sides because each of the two frames must be a single colour.
TEST(PixelFormat, OnlySingleColoursOfTheSameShapeContinueAPage) {
  auto red = *frameLayout(params(SANE_FRAME_RED, 8, 10, 10, 5, false), nullptr);
  auto green = *frameLayout(params(SANE_FRAME_GREEN, 8, 10, 10, 5, false), nullptr);
  auto narrower = *frameLayout(params(SANE_FRAME_GREEN, 8, 9, 9, 5, false), nullptr);
  auto deeper = *frameLayout(params(SANE_FRAME_GREEN, 16, 10, 20, 5, false), nullptr);
  auto grey = *frameLayout(params(SANE_FRAME_GRAY, 8, 10, 10, 5), nullptr);
  EXPECT_TRUE(continuesPage(red, green));
  EXPECT_FALSE(continuesPage(red, narrower));
  EXPECT_FALSE(continuesPage(red, deeper));
  EXPECT_FALSE(continuesPage(red, grey));
  EXPECT_FALSE(continuesPage(grey, red));
}
