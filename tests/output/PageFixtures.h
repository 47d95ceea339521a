#pragma once
// Small page images and the independent command-line readers the output tests check files with.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/Bitmap.h"

namespace fbtest {

// A page with a gradient in every row, so that pages and rows differ.
inline std::shared_ptr<fb::image::Bitmap> makePage(std::int64_t width, std::int64_t height,
                                                   int bitsPerPixel, int seed = 0) {
  std::shared_ptr<fb::image::Bitmap> bitmap =
      fb::image::Bitmap::createPacked(width, height, bitsPerPixel);
  if (!bitmap) return nullptr;
  for (std::int64_t y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap->row(y);
    for (std::int64_t i = 0; i < bitmap->bytesPerRow(); ++i)
      row[i] = static_cast<std::uint8_t>((i * 3 + y * 5 + seed * 7) & 0xFF);
  }
  return bitmap;
}

inline fb::image::Image makeImage(std::int64_t width, std::int64_t height, int bitsPerPixel,
                                  int seed = 0) {
  fb::image::Image image;
  image.bitmap = makePage(width, height, bitsPerPixel, seed);
  return image;
}

inline bool haveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a command line; its standard output, or nullopt when it exits non-zero.
inline std::optional<std::string> run(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  return pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

inline std::string quoted(const std::string& path) {
  return "'" + path + "'";
}

struct CorruptFile {
  const char* name;
  std::string content;
};

// Broken or hostile page files, made from one good JPEG file.
inline std::vector<CorruptFile> corruptPageFiles(const std::string& jpeg) {
  const std::string bmpHeader(
      "BM\x36\x00\x00\x00\0\0\0\0\x36\0\0\0\x28\0\0\0\x30\x75\0\0\x30\x75\0\0\x01\0\x18\0", 30);
  return {
      {"JPEG cut inside its scan", jpeg.substr(0, jpeg.size() / 2)},
      {"JPEG cut inside its header", jpeg.substr(0, 30)},
      {"JPEG magic, then garbage", "\xff\xd8\xff" + std::string(500, 'g')},
      {"empty file", ""},
      {"PNG signature only", "\x89PNG\r\n\x1a\n"},
      {"TIFF header with a bad directory offset", std::string("II*\0\xff\xff\xff\x7f", 8)},
      {"PDF that does not parse", "%PDF-1.4\ngarbage"},
      {"BMP of 30000 x 30000 pixels in 84 bytes", bmpHeader + std::string(24, '\0')},
  };
}

}  // namespace fbtest
