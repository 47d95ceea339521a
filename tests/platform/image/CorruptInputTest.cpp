// Damaged and hostile files fail cleanly, for every row of the codec table: open() or bitmapAt()
// returns nothing and says why; no library prints, aborts or exits, and a size beyond the page
// limit or beyond what the file's data can hold is refused when the file is opened, before a page
// is allocated.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>

#include "ImageTestSupport.h"
#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"

using namespace fb::image;
using imgtest::Bytes;
using imgtest::put16;
using imgtest::put32;

namespace {

struct Entry {
  std::uint16_t tag, type;
  std::uint32_t value;
};

// A classic little-endian TIFF of one directory whose entries hold their values in place.
Bytes handMadeTiff(std::vector<Entry> entries, std::size_t trailingBytes) {
  Bytes b{'I', 'I', 42, 0};
  put32(b, 8);
  put16(b, static_cast<std::uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    put16(b, e.tag);
    put16(b, e.type);
    put32(b, 1);
    put32(b, e.value);
  }
  put32(b, 0);
  b.resize(b.size() + trailingBytes, 0x55);
  return b;
}

constexpr std::uint16_t kShort = 3, kLong = 4;

// Nine entries: the directory ends at byte 122, where 64 bytes of pixel data follow.
constexpr std::uint32_t kDataAt = 122;

Bytes tiffClaiming(std::uint32_t w, std::uint32_t h, int bits, std::uint32_t stripOffset,
                   std::uint32_t stripBytes = 64) {
  return handMadeTiff({{256, kLong, w},
                       {257, kLong, h},
                       {258, kShort, static_cast<std::uint32_t>(bits)},
                       {259, kShort, 1},
                       {262, kShort, 1},
                       {273, kLong, stripOffset},
                       {277, kShort, 1},
                       {278, kLong, h},
                       {279, kLong, stripBytes}},
                      64);
}

Bytes truncated(Bytes b, double keep) {
  b.resize(static_cast<std::size_t>(b.size() * keep));
  return b;
}

Bytes smoothJpeg() {
  auto page = imgtest::makeSmoothPage(120, 90, 24);
  return *imgtest::encodeAs(Format::JPEG, *page, 300, 300, {.quality = 90});
}

Bytes png() {
  auto page = imgtest::makePage(50, 40, 24);
  return *imgtest::encodeAs(Format::PNG, *page, 300, 300);
}

// Offset of a PNG chunk's type by name (the CRC follows its data).
std::size_t chunk(const Bytes& b, const char* type) {
  for (std::size_t at = 8; at + 8 <= b.size();) {
    std::uint32_t len = b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
    if (std::memcmp(&b[at + 4], type, 4) == 0) return at + 4;
    at += 12 + len;
  }
  return 0;
}

Bytes flipCrc(Bytes b, const char* type) {
  std::size_t t = chunk(b, type);
  std::uint32_t len = b[t - 4] << 24 | b[t - 3] << 16 | b[t - 2] << 8 | b[t - 1];
  b[t + 4 + len] ^= 0x5A;
  return b;
}

Bytes flipData(Bytes b, const char* type) {
  b[chunk(b, type) + 4 + 3] ^= 0xFF;
  return b;
}

Bytes lyingBmp(std::int32_t claimedHeight, std::size_t rowsPresent) {
  imgtest::BmpSpec s;
  s.width = 10;
  s.height = claimedHeight;
  s.bits = 24;
  s.rows.assign(rowsPresent, Bytes(30, 0x80));
  return imgtest::buildBmp(s);
}

Bytes gif() {
  auto page = imgtest::makePage(40, 30, 8);
  return *imgtest::encodeAs(Format::GIF, *page);
}

// A PNG's IHDR size rewritten, with its checksum made good again.
Bytes pngClaiming(std::uint32_t w, std::uint32_t h) {
  Bytes b = png();
  const std::size_t t = chunk(b, "IHDR");
  for (int i = 0; i < 4; ++i) {
    b[t + 4 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
    b[t + 8 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
  }
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &b[t], 4 + 13));
  for (int i = 0; i < 4; ++i) b[t + 17 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return b;
}

// A JPEG whose frame header claims another size; the scan is the small page's.
Bytes jpegClaiming(std::uint16_t w, std::uint16_t h) {
  Bytes b = smoothJpeg();
  for (std::size_t at = 2; at + 9 < b.size(); ++at)
    if (b[at] == 0xFF && b[at + 1] == 0xC0) {
      b[at + 5] = static_cast<std::uint8_t>(h >> 8);
      b[at + 6] = static_cast<std::uint8_t>(h);
      b[at + 7] = static_cast<std::uint8_t>(w >> 8);
      b[at + 8] = static_cast<std::uint8_t>(w);
      break;
    }
  return b;
}

// A GIF of a two-colour palette and one frame, cut right after the frame's code size: about
// 30 bytes that declare a screen and a frame of any size.
Bytes gifClaiming(std::uint16_t screenW, std::uint16_t screenH, std::uint16_t frameW,
                  std::uint16_t frameH) {
  Bytes b = imgtest::toBytes("GIF89a");
  auto le16 = [&](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  le16(screenW);
  le16(screenH);
  b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});  // two entries: black, white
  b.push_back(',');
  le16(0);
  le16(0);
  le16(frameW);
  le16(frameH);
  b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0});  // code size 2, a few codes, end of data
  return b;
}

struct Case {
  const char* name;
  Format format;  // the row the damage is aimed at; Unknown for none in particular
  std::function<Bytes()> bytes;
  // Refused by open(): the header alone shows that the file cannot be decoded, so nothing is
  // allocated for its pixels.
  bool refusedAtOpen = false;
};

const Case kCases[] = {
    {"empty file", Format::Unknown, [] { return Bytes{}; }, true},
    {"garbage", Format::Unknown,
     [] {
       Bytes b;
       for (int i = 0; i < 4096; ++i) b.push_back(static_cast<std::uint8_t>(i * 2654435761u >> 24));
       return b;
     },
     true},
    {"magic only", Format::PNG, [] { return imgtest::toBytes("\x89PNG\r\n\x1a\n"); }, true},
    {"truncated JPEG scan", Format::JPEG, [] { return truncated(smoothJpeg(), 0.6); }},
    {"JPEG cut inside its header", Format::JPEG, [] { return truncated(smoothJpeg(), 0.05); },
     true},
    {"JPEG of SOI only", Format::JPEG,
     [] {
       return Bytes{0xFF, 0xD8, 0xFF};
     },
     true},
    {"JPEG claiming 65500 x 65500 pixels", Format::JPEG, [] { return jpegClaiming(65500, 65500); },
     true},
    {"TIFF claiming 100000 x 100000 grey pixels", Format::TIFF,
     [] { return tiffClaiming(100000, 100000, 8, kDataAt); }, true},
    {"TIFF claiming 100000 x 100000 line-art pixels", Format::TIFF,
     [] { return tiffClaiming(100000, 100000, 1, kDataAt); }, true},
    {"TIFF whose strip cannot hold 20000 x 20000 grey pixels", Format::TIFF,
     [] { return tiffClaiming(20000, 20000, 8, kDataAt); }, true},
    {"TIFF whose strip lies past the end", Format::TIFF,
     [] { return tiffClaiming(16, 4, 8, 1u << 30); }},
    {"TIFF header only", Format::TIFF, [] { return Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}; }, true},
    {"TIFF cut short", Format::TIFF,
     [] {
       auto page = imgtest::makePage(64, 64, 24);
       return truncated(*encode(Format::TIFF, {.bitmap = page.get()}), 0.5);  // the directory last
     },
     true},
    {"PNG with a broken IHDR checksum", Format::PNG, [] { return flipCrc(png(), "IHDR"); }, true},
    {"PNG with a broken IDAT checksum", Format::PNG, [] { return flipCrc(png(), "IDAT"); }},
    {"PNG with damaged image data", Format::PNG, [] { return flipData(png(), "IDAT"); }},
    {"PNG cut short", Format::PNG, [] { return truncated(png(), 0.5); }},
    {"PNG claiming 65535 x 65535 pixels", Format::PNG, [] { return pngClaiming(65535, 65535); },
     true},
    {"PNG whose data cannot hold 30000 x 30000 pixels", Format::PNG,
     [] { return pngClaiming(30000, 30000); }, true},
    {"BMP whose header promises more rows than it holds", Format::BMP,
     [] { return lyingBmp(100, 10); }, true},
    {"BMP top-down promising more rows", Format::BMP, [] { return lyingBmp(-100, 10); }, true},
    {"BMP claiming 2^31 - 1 rows", Format::BMP, [] { return lyingBmp(0x7fffffff, 2); }, true},
    {"BMP with no pixels", Format::BMP, [] { return lyingBmp(0, 0); }, true},
    {"BMP header only", Format::BMP,
     [] { return imgtest::toBytes("BM\x10\0\0\0\0\0\0\0\x36\0\0\0"); }, true},
    {"PDF that is not one", Format::PDF,
     [] { return imgtest::toBytes("%PDF-1.4\nthis is not a document\n"); }, true},
    {"PDF page of 100000 x 100000 points", Format::PDF,
     [] {
       return imgtest::toBytes(imgtest::buildPdf({{"0 0 100000 100000", "", ""}}));
     }},
    {"GIF cut short", Format::GIF, [] { return truncated(gif(), 0.5); }},
    {"GIF header only", Format::GIF, [] { return imgtest::toBytes("GIF89a"); }, true},
    {"GIF of 30 bytes declaring a 65535 x 65535 screen", Format::GIF,
     [] { return gifClaiming(65535, 65535, 1, 1); }, true},
    {"GIF of 30 bytes declaring a 65535 x 65535 frame", Format::GIF,
     [] { return gifClaiming(1, 1, 65535, 65535); }, true},
    {"GIF whose data cannot hold a 20000 x 20000 frame", Format::GIF,
     [] { return gifClaiming(20000, 20000, 20000, 20000); }, true},
    {"GIF of 30 bytes whose 1 x 1 frame asks for a 20000 x 20000 white screen", Format::GIF,
     [] { return gifClaiming(20000, 20000, 1, 1); }, true},
};

// A sound file of each format, from which the damaged cases above are made.
struct Sound {
  Format format;
  std::function<Bytes()> bytes;
};

const Sound kSound[] = {
    {Format::BMP, [] { return lyingBmp(10, 10); }},
    {Format::JPEG, smoothJpeg},
    {Format::PNG, png},
    {Format::GIF, gif},
    {Format::TIFF, [] { return tiffClaiming(16, 4, 8, kDataAt); }},
    {Format::PDF,
     [] {
       return imgtest::toBytes(imgtest::buildPdf({{"0 0 30 20", "", ""}}));
     }},
};

}  // namespace

TEST(CorruptInput, EveryDamagedFileFailsWithAMessage) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = c.bytes();
    if (c.format != Format::Unknown) {
      EXPECT_EQ(sniffFormat(bytes.data(), bytes.size()), c.format) << "aimed at another row";
    }
    std::string error;
    auto source = ImageSource::openData(bytes, &error);
    EXPECT_EQ(!source, c.refusedAtOpen) << error;
    if (!source) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    std::unique_ptr<Bitmap> bitmap;
    for (std::size_t i = 0; i < std::max<std::size_t>(source->count(), 1); ++i) {
      error.clear();
      bitmap = source->bitmapAt(i, &error);
      EXPECT_FALSE(bitmap);
      EXPECT_FALSE(error.empty());
      // Row by row too, a strip at a time where the page is stored in strips.
      error.clear();
      EXPECT_FALSE(source->rowsAt(
          i, [](std::int64_t, const std::uint8_t*) {}, &error));
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(CorruptInput, EveryRowHasSoundAndDamagedFiles) {
  for (const Codec& codec : codecs()) {
    SCOPED_TRACE(codec.name);
    int sound = 0, damaged = 0;
    for (const Sound& s : kSound) sound += s.format == codec.format;
    for (const Case& c : kCases) damaged += c.format == codec.format;
    EXPECT_EQ(sound, 1);
    EXPECT_GE(damaged, 2);
  }
}

TEST(CorruptInput, TheSoundFilesBehindTheCasesDecode) {
  // The damaged cases above are made from these; whole, they decode, so the failures come
  // from the damage and not from the fixtures.
  for (const Sound& s : kSound) {
    SCOPED_TRACE(formatName(s.format));
    const Bytes bytes = s.bytes();
    EXPECT_EQ(sniffFormat(bytes.data(), bytes.size()), s.format);
    std::string error;
    EXPECT_TRUE(imgtest::decodeOnly(bytes, &error)) << error;
    auto source = ImageSource::openData(bytes, &error);
    ASSERT_TRUE(source) << error;
    std::int64_t rows = 0;
    EXPECT_TRUE(source->rowsAt(
        0, [&](std::int64_t, const std::uint8_t*) { ++rows; }, &error))
        << error;
    EXPECT_EQ(rows, source->propertiesAt(0)->pixelHeight);
  }
}

TEST(CorruptInput, EveryRowRefusesItsOwnFileCutToEightBytesAndForeignBytes) {
  Bytes garbage;
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<std::uint8_t>(i * 40503u >> 5));
  for (const Sound& s : kSound) {
    const Codec* codec = codecFor(s.format);
    ASSERT_TRUE(codec);
    SCOPED_TRACE(codec->name);
    std::string error;
    // The row's own opener, past the sniffing: it must not rely on being handed its format.
    EXPECT_FALSE(codec->open(garbage, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(codec->open(truncated(s.bytes(), 0), &error));
    EXPECT_FALSE(error.empty());
    Bytes head = s.bytes();
    head.resize(8);
    error.clear();
    EXPECT_FALSE(ImageSource::openData(head, &error));
    EXPECT_FALSE(error.empty());
  }
}
