/*
 * Tests readJpegHeader and jpegIsComplete on JPEG streams assembled by hand from markers and
 * segments, with no real image data. Small builders make the segments and join strings them
 * together, so a case can drop, reorder or truncate a single part. The cases fix what the reader
 * demands: a start marker, a usable frame and then a whole scan header. Whether the end marker is
 * present matters only to jpegIsComplete.
 */
#include "platform/pdf/JpegHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Wraps a body in a marker and a big-endian length. The length counts its own two bytes but not
// the marker, so a 12-byte body is written as 0x00 0x0E.
Bytes segment(std::uint8_t marker, const Bytes& body) {
  Bytes out{0xFF, marker, static_cast<std::uint8_t>((body.size() + 2) >> 8),
            static_cast<std::uint8_t>((body.size() + 2) & 0xFF)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Height precedes width, as in the JPEG frame header, while Case lists width first. Each component
// adds three bytes, so the body has 6 + 3 * components bytes: 15 for three components.
Bytes frame(std::uint8_t marker, int precision, int height, int width, int components) {
  Bytes body{static_cast<std::uint8_t>(precision),     static_cast<std::uint8_t>(height >> 8),
             static_cast<std::uint8_t>(height & 0xFF), static_cast<std::uint8_t>(width >> 8),
             static_cast<std::uint8_t>(width & 0xFF),  static_cast<std::uint8_t>(components)};
  for (int c = 0; c < components; ++c) body.insert(body.end(), {std::uint8_t(c + 1), 0x11, 0});
  return segment(marker, body);
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kSoi{0xFF, 0xD8};
const Bytes kEoi{0xFF, 0xD9};
const Bytes kJfif = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 2, 1, 0, 72, 0, 72, 0, 0});
const Bytes kAdobe = segment(0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 2});
// Describes a scan of one component, yet it also follows frames with three or four; the accepted
// cases therefore do not depend on the two counts agreeing.
const Bytes kScan = segment(0xDA, {1, 1, 0, 0, 63, 0});

// The fields after `valid` are compared only for accepted input; refused rows just fill them with
// zeros.
struct Case {
  const char* name;
  Bytes bytes;
  bool valid;
  std::int64_t width, height;
  int components;
  bool adobe;
};

TEST(JpegHeader, ReadsFrameOrRefusesTable) {
  // Some refusals rest on single numbers: a declared length of 0x4000 with three bytes left runs
  // past the end, and a length of 1 is impossible because the field counts itself. Repeated 0xFF
  // before a marker is legal padding and must be skipped.
  const Case cases[] = {
      {"baseline grey", join({kSoi, kJfif, frame(0xC0, 8, 2200, 1700, 1), kScan, kEoi}), true, 1700,
       2200, 1, false},
      {"progressive rgb", join({kSoi, frame(0xC2, 8, 3508, 2480, 3), kScan}), true, 2480, 3508, 3,
       false},
      {"adobe cmyk", join({kSoi, kAdobe, frame(0xC0, 8, 10, 20, 4), kScan}), true, 20, 10, 4, true},
      {"fill bytes before a marker", join({kSoi, {0xFF, 0xFF}, frame(0xC1, 8, 5, 7, 1), kScan}),
       true, 7, 5, 1, false},
      {"header without a scan", join({kSoi, frame(0xC0, 8, 5, 7, 3)}), false, 0, 0, 0, false},
      {"scan header cut short", join({kSoi, frame(0xC0, 8, 5, 7, 3), {0xFF, 0xDA, 0x00}}), false, 0,
       0, 0, false},
      {"no start of image", join({kJfif, frame(0xC0, 8, 5, 7, 1)}), false, 0, 0, 0, false},
      {"scan before any frame", join({kSoi, kScan, frame(0xC0, 8, 5, 7, 1)}), false, 0, 0, 0,
       false},
      {"zero height (DNL)", join({kSoi, frame(0xC0, 8, 0, 7, 1), kScan}), false, 0, 0, 0, false},
      {"two components", join({kSoi, frame(0xC0, 8, 5, 7, 2), kScan}), false, 0, 0, 0, false},
      {"segment longer than the file", join({kSoi, {0xFF, 0xE1, 0x40, 0x00, 1, 2, 3}}), false, 0, 0,
       0, false},
      {"segment length below two", join({kSoi, {0xFF, 0xE1, 0x00, 0x01}}), false, 0, 0, 0, false},
      {"frame body cut short", join({kSoi, segment(0xC0, {8, 0, 5})}), false, 0, 0, 0, false},
      {"garbage between segments", join({kSoi, {0x12, 0x34}, frame(0xC0, 8, 5, 7, 1)}), false, 0, 0,
       0, false},
      {"end of image first", join({kSoi, kEoi, frame(0xC0, 8, 5, 7, 1)}), false, 0, 0, 0, false},
      {"empty", {}, false, 0, 0, 0, false},
      {"only SOI", kSoi, false, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto header = fb::pdf::readJpegHeader(c.bytes.data(), c.bytes.size());
    // Stops at a mismatch, so the header is read below only when it exists.
    ASSERT_EQ(header.has_value(), c.valid);
    if (!header) continue;
    EXPECT_EQ(header->width, c.width);
    EXPECT_EQ(header->height, c.height);
    EXPECT_EQ(header->components, c.components);
    EXPECT_EQ(header->adobeMarker, c.adobe);
    EXPECT_EQ(header->bitsPerSample, 8);
  }
}

// Precision is passed on as stored, so a caller that handles only 8 bits has to check it.
TEST(JpegHeader, ReportsTwelveBitPrecision) {
  Bytes bytes = join({kSoi, frame(0xC1, 12, 5, 7, 1), kScan});
  auto header = fb::pdf::readJpegHeader(bytes.data(), bytes.size());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->bitsPerSample, 12);
}

TEST(JpegHeader, AcceptsAPrefixOnlyOnceItHoldsTheScanHeader) {
  // Every prefix is either parsed or refused (the sanitizers watch the reads), and only those
  // that reach the end of the start-of-scan header are parsed.
  Bytes head = join({kSoi, kJfif, kAdobe, frame(0xC0, 8, 9, 9, 3), kScan});
  // The head is 2 + 18 + 16 + 19 + 10 = 65 bytes and the whole 70, so lengths 0 to 64 must be
  // refused and 65 to 70 accepted.
  Bytes full = join({head, {0x12, 0x34, 0x56}, kEoi});
  for (std::size_t n = 0; n <= full.size(); ++n) {
    // Each prefix gets its own buffer, so a read past its end leaves the allocation instead of
    // landing in the rest of `full`.
    Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(fb::pdf::readJpegHeader(prefix.data(), prefix.size()).has_value(), n >= head.size())
        << "prefix of " << n << " bytes";
  }
}

// The end marker must be the very last two bytes: one byte after it makes the file incomplete. The
// marker alone does not count either.
TEST(JpegHeader, CompleteOnlyWithTheEndMarkerLast) {
  const std::pair<Bytes, bool> cases[] = {
      {join({kSoi, frame(0xC0, 8, 5, 7, 1), kScan, {1, 2, 3}, kEoi}), true},
      {join({kSoi, frame(0xC0, 8, 5, 7, 1), kScan, {1, 2, 3}}), false},
      {join({kSoi, frame(0xC0, 8, 5, 7, 1), kScan, kEoi, {0}}), false},
      {kEoi, false},
      {{}, false},
  };
  for (const auto& [bytes, complete] : cases)
    EXPECT_EQ(fb::pdf::jpegIsComplete(bytes.data(), bytes.size()), complete) << bytes.size();
}

}  // namespace
