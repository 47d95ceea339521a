#pragma once
// Shared helpers of the image tests: deterministic test pages, pixel comparison, little file
// builders, and a runner for the independent command-line readers.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/Bitmap.h"
#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"

namespace imgtest {

using fb::image::Bitmap;
using Bytes = std::vector<std::uint8_t>;

// One page through the codec table, as the writers encode it.
inline std::optional<Bytes> encodeAs(fb::image::Format format, const Bitmap& page, double dpiX = 72,
                                     double dpiY = 72, fb::image::EncodeOptions options = {},
                                     std::string* error = nullptr) {
  return fb::image::encode(format, {.bitmap = &page, .dpiX = dpiX, .dpiY = dpiY}, options, error);
}

// A page with structure in both directions and every grey level or a spread of colours, so
// that a swapped channel, a flipped row or a lost bit shows. Rows may be padded.
inline std::unique_ptr<Bitmap> makePage(std::int64_t w, std::int64_t h, int bits,
                                        std::int64_t padding = 0) {
  const int spp = bits == 24 ? 3 : 1;
  const std::int64_t packed = (w * bits + 7) / 8;
  auto bmp = Bitmap::create(
      w, h, bits == 1 ? 1 : 8, spp, bits, packed + padding,
      bits == 24 ? fb::image::ColorSpace::CalibratedRGB : fb::image::ColorSpace::CalibratedWhite);
  for (std::int64_t y = 0; y < h; ++y) {
    std::uint8_t* row = bmp->row(y);
    for (std::int64_t x = 0; x < w; ++x) {
      if (bits == 1) {
        if (((x / 3) + (y / 2) + (x * y) % 5) % 2)
          row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      } else if (bits == 8) {
        row[x] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xff);
      } else {
        row[3 * x] = static_cast<std::uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
        row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
        row[3 * x + 2] = static_cast<std::uint8_t>(((x / 4 + y / 4) % 2) ? 200 : 30);
      }
    }
  }
  return bmp;
}

// A smooth page, fair to a lossy encoder: gradients only.
inline std::unique_ptr<Bitmap> makeSmoothPage(std::int64_t w, std::int64_t h, int bits) {
  auto bmp = Bitmap::createPacked(w, h, bits);
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x) {
      auto v = static_cast<std::uint8_t>((x + y) * 255 / (w + h));
      if (bits == 8) {
        bmp->row(y)[x] = v;
      } else if (bits == 24) {
        bmp->row(y)[3 * x] = v;
        bmp->row(y)[3 * x + 1] = static_cast<std::uint8_t>(255 - v);
        bmp->row(y)[3 * x + 2] = static_cast<std::uint8_t>(y * 255 / h);
      }
    }
  return bmp;
}

// The value of pixel (x, y) as grey or RGB, whatever the layout: 1-bit pixels read as 0 / 255.
inline std::array<int, 3> pixelAt(const Bitmap& b, std::int64_t x, std::int64_t y) {
  const std::uint8_t* row = b.row(y);
  if (b.bitsPerPixel() == 1) {
    int v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    return {v, v, v};
  }
  if (b.bitsPerPixel() == 8) return {row[x], row[x], row[x]};
  return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

// Largest difference of any channel over the page; -1 when the sizes differ.
inline int maxDifference(const Bitmap& a, const Bitmap& b) {
  if (a.pixelsWide() != b.pixelsWide() || a.pixelsHigh() != b.pixelsHigh()) return -1;
  int worst = 0;
  for (std::int64_t y = 0; y < a.pixelsHigh(); ++y)
    for (std::int64_t x = 0; x < a.pixelsWide(); ++x) {
      auto p = pixelAt(a, x, y), q = pixelAt(b, x, y);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(p[c] - q[c]));
    }
  return worst;
}

// Mean absolute difference over all channels.
inline double meanDifference(const Bitmap& a, const Bitmap& b) {
  double sum = 0;
  for (std::int64_t y = 0; y < a.pixelsHigh(); ++y)
    for (std::int64_t x = 0; x < a.pixelsWide(); ++x) {
      auto p = pixelAt(a, x, y), q = pixelAt(b, x, y);
      for (int c = 0; c < 3; ++c) sum += std::abs(p[c] - q[c]);
    }
  return sum / (3.0 * a.pixelsWide() * a.pixelsHigh());
}

inline std::string toString(const Bytes& b) {
  return std::string(b.begin(), b.end());
}
inline Bytes toBytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Output and exit status of a shell command; nullopt when the program is not installed.
struct CommandResult {
  int status = -1;
  std::string output;
};
inline std::optional<CommandResult> runTool(const std::string& program, const std::string& args) {
  std::string probe = "command -v " + program + " >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) return std::nullopt;
  std::string cmd = program + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  CommandResult r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::string quoted(const std::string& path) {
  return "'" + path + "'";
}

// Little-endian writers for hand-built files.
inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

// A Windows bitmap built field by field, so that tests can also make it lie.
struct BmpSpec {
  std::int32_t width = 0, height = 0;  // negative height: rows stored top-down
  int bits = 24;
  std::vector<std::array<std::uint8_t, 3>> palette;  // RGB entries
  std::int32_t ppmX = 0, ppmY = 0;
  std::uint32_t compression = 0;     // 3: channel masks follow the header
  std::vector<std::uint32_t> masks;  // red, green, blue
  // Rows top-down as the page shows them, each holding the row's packed pixel bytes in file
  // order (indices, or blue-green-red for 24 bits, blue-green-red-x for 32).
  std::vector<Bytes> rows;
};
inline Bytes buildBmp(const BmpSpec& s) {
  const std::int64_t absH = s.height < 0 ? -std::int64_t(s.height) : s.height;
  const std::int64_t stride = ((std::int64_t(s.bits) * s.width + 31) / 32) * 4;
  const std::uint32_t offBits = 14 + 40 + 4 * static_cast<std::uint32_t>(s.masks.size()) +
                                4 * static_cast<std::uint32_t>(s.palette.size());
  Bytes b{'B', 'M'};
  put32(b, static_cast<std::uint32_t>(offBits + stride * absH));
  put32(b, 0);
  put32(b, offBits);
  put32(b, 40);
  put32(b, static_cast<std::uint32_t>(s.width));
  put32(b, static_cast<std::uint32_t>(s.height));
  put16(b, 1);
  put16(b, static_cast<std::uint32_t>(s.bits));
  put32(b, s.compression);
  put32(b, static_cast<std::uint32_t>(stride * absH));
  put32(b, static_cast<std::uint32_t>(s.ppmX));
  put32(b, static_cast<std::uint32_t>(s.ppmY));
  put32(b, static_cast<std::uint32_t>(s.palette.size()));
  put32(b, 0);
  for (std::uint32_t m : s.masks) put32(b, m);
  for (const auto& c : s.palette) {
    b.push_back(c[2]);
    b.push_back(c[1]);
    b.push_back(c[0]);
    b.push_back(0);
  }
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(s.rows.size()); ++i) {
    // Bottom-up files store the last row first.
    const Bytes& r = s.rows[s.height < 0 ? i : s.rows.size() - 1 - i];
    Bytes padded = r;
    padded.resize(static_cast<std::size_t>(stride), 0);
    b.insert(b.end(), padded.begin(), padded.end());
  }
  return b;
}

struct PdfPage {
  std::string mediaBox;
  std::string extra;  // more page dictionary entries
  std::string content;
};

// Writes the objects and a cross-reference table with the true offsets.
inline std::string buildPdf(const std::vector<PdfPage>& pages) {
  std::vector<std::string> objects;
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + pages[i].mediaBox + "] " +
                      pages[i].extra + " /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(pages[i].content.size()) + " >>\nstream\n" +
                      pages[i].content + "\nendstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

inline std::unique_ptr<Bitmap> decodeOnly(const Bytes& bytes, std::string* error = nullptr) {
  auto src = fb::image::ImageSource::openData(bytes, error);
  if (!src) return nullptr;
  return src->bitmapAt(0, error);
}

}  // namespace imgtest
