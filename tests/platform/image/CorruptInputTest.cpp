// Damaged and hostile files fail cleanly: open() or bitmapAt() returns nothing and says why; no
// library prints, aborts or exits, and no page is allocated for a size the file cannot back.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ImageTestSupport.h"
#include "platform/image/Encoders.h"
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
  return *encodeJpeg(*page, 300, 300, 90);
}

Bytes png() {
  auto page = imgtest::makePage(50, 40, 24);
  return *encodePng(*page, 300, 300);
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
  return *encodeGif(*page);
}

struct Case {
  const char* name;
  std::function<Bytes()> bytes;
};

const Case kCases[] = {
    {"empty file", [] { return Bytes{}; }},
    {"garbage",
     [] {
       Bytes b;
       for (int i = 0; i < 4096; ++i) b.push_back(static_cast<std::uint8_t>(i * 2654435761u >> 24));
       return b;
     }},
    {"magic only", [] { return imgtest::toBytes("\x89PNG\r\n\x1a\n"); }},
    {"truncated JPEG scan", [] { return truncated(smoothJpeg(), 0.6); }},
    {"JPEG cut inside its header", [] { return truncated(smoothJpeg(), 0.05); }},
    {"JPEG of SOI only",
     [] {
       return Bytes{0xFF, 0xD8, 0xFF};
     }},
    {"TIFF claiming 100000 x 100000 grey pixels",
     [] { return tiffClaiming(100000, 100000, 8, kDataAt); }},
    {"TIFF claiming 100000 x 100000 line-art pixels",
     [] { return tiffClaiming(100000, 100000, 1, kDataAt); }},
    {"TIFF whose strip lies past the end", [] { return tiffClaiming(16, 4, 8, 1u << 30); }},
    {"TIFF header only", [] { return Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}; }},
    {"TIFF cut short",
     [] {
       auto page = imgtest::makePage(64, 64, 24);
       TiffPage p{page.get(), 72, 72, "", ""};
       return truncated(*encodeTiff(std::span(&p, 1), TiffCompression::LZW), 0.5);
     }},
    {"PNG with a broken IHDR checksum", [] { return flipCrc(png(), "IHDR"); }},
    {"PNG with a broken IDAT checksum", [] { return flipCrc(png(), "IDAT"); }},
    {"PNG with damaged image data", [] { return flipData(png(), "IDAT"); }},
    {"PNG cut short", [] { return truncated(png(), 0.5); }},
    {"BMP whose header promises more rows than it holds", [] { return lyingBmp(100, 10); }},
    {"BMP top-down promising more rows", [] { return lyingBmp(-100, 10); }},
    {"BMP claiming 2^31 - 1 rows", [] { return lyingBmp(0x7fffffff, 2); }},
    {"BMP with no pixels", [] { return lyingBmp(0, 0); }},
    {"BMP header only", [] { return imgtest::toBytes("BM\x10\0\0\0\0\0\0\0\x36\0\0\0"); }},
    {"PDF that is not one", [] { return imgtest::toBytes("%PDF-1.4\nthis is not a document\n"); }},
    {"GIF cut short", [] { return truncated(gif(), 0.5); }},
    {"GIF header only", [] { return imgtest::toBytes("GIF89a"); }},
};

}  // namespace

TEST(CorruptInput, EveryDamagedFileFailsWithAMessage) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto source = ImageSource::openData(c.bytes(), &error);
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
    }
  }
}

TEST(CorruptInput, TheSoundFilesBehindTheCasesDecode) {
  // The damaged cases above are made from these; whole, they decode, so the failures come
  // from the damage and not from the fixtures.
  const std::function<Bytes()> sound[] = {smoothJpeg, png, gif, [] { return lyingBmp(10, 10); },
                                          [] { return tiffClaiming(16, 4, 8, kDataAt); }};
  for (const auto& make : sound) {
    std::string error;
    EXPECT_TRUE(imgtest::decodeOnly(make(), &error)) << error;
  }
}
