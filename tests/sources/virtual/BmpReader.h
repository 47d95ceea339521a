/*
 * Parses a whole BMP file held in a string into its header values, palette and rows. readBmp()
 * checks the signature, sizes and header kind before it copies pixels, and a mismatch gives
 * nullopt instead of a partial image. The rows are copied in reverse, since the file stores the
 * bottom one first. le32() and le16() do no bounds check of their own.
 */
#pragma once
// A small reader for the uncompressed BMP files the feeder writes, so that tests check them
// independently of the code that wrote them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fbtest {

struct BmpImage {
  std::int32_t width = 0, height = 0;
  int bitsPerPixel = 0;
  std::uint32_t xPixelsPerMetre = 0, yPixelsPerMetre = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  // Rows top-down as the file holds them (BGR for 24 bits), without the 4-byte padding.
  std::vector<std::vector<std::uint8_t>> rows;
};

inline std::uint32_t le32(const std::string& b, std::size_t at) {
  // Each byte becomes unsigned first, or a value from 0x80 up could be sign-extended. The top byte
  // is widened before its shift so that it does not land in an int's sign bit.
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
inline std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    static_cast<std::uint8_t>(b[at + 1]) << 8);
}

inline std::optional<BmpImage> readBmp(const std::string& bytes) {
  // 54 bytes are the 14-byte file header plus the 40-byte information header, so the fixed fields
  // below can be read.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  if (le32(bytes, 2) != bytes.size()) return std::nullopt;
  BmpImage img;
  std::uint32_t offset = le32(bytes, 10);
  if (le32(bytes, 14) != 40) return std::nullopt;
  img.width = static_cast<std::int32_t>(le32(bytes, 18));
  std::int32_t h = static_cast<std::int32_t>(le32(bytes, 22));
  img.bitsPerPixel = le16(bytes, 28);
  if (le32(bytes, 30) != 0 || h <= 0 || img.width <= 0) return std::nullopt;
  img.height = h;
  img.xPixelsPerMetre = le32(bytes, 38);
  img.yPixelsPerMetre = le32(bytes, 42);
  std::uint32_t colours = le32(bytes, 46);
  for (std::uint32_t i = 0; i < colours; ++i) {
    std::size_t at = 54 + 4 * i;
    if (at + 4 > offset) return std::nullopt;
    // Entries are stored blue, green, red, reserved; read as little-endian and masked, they become
    // 0x00RRGGBB.
    img.palette.push_back(le32(bytes, at) & 0xFFFFFF);
  }
  std::size_t line = (static_cast<std::size_t>(img.width) * img.bitsPerPixel + 7) / 8;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so line is 15 and stride 16.
  std::size_t stride = (static_cast<std::size_t>(img.width) * img.bitsPerPixel + 31) / 32 * 4;
  if (offset + stride * static_cast<std::size_t>(h) != bytes.size()) return std::nullopt;
  img.rows.resize(static_cast<std::size_t>(h));
  for (std::int32_t y = 0; y < h; ++y) {
    std::size_t at = offset + stride * static_cast<std::size_t>(h - 1 - y);  // bottom-up
    img.rows[static_cast<std::size_t>(y)].assign(bytes.begin() + static_cast<long>(at),
                                                 bytes.begin() + static_cast<long>(at + line));
  }
  return img;
}

}  // namespace fbtest
