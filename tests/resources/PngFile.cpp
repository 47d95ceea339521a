/*
 * Decodes a PNG held in memory into RGBA pixels of four bytes each, and gives a short reason when
 * the input fails a check. It first walks the chunks, checking lengths, CRCs and the header's
 * place while it collects the image data. That data is then inflated in one step, and each row is
 * unfiltered with the help of the row above before being widened to RGBA.
 */
#include "resources/PngFile.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace fbtest {
namespace {

// The caller must make sure that four bytes are there. The casts stop a signed char such as 0x89
// from spreading its sign over the upper bits.
uint32_t be32(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

// Succeeds only if the stream ends after exactly the expected number of bytes; a shorter or longer
// one fails.
bool inflateAll(const std::string& in, std::vector<uint8_t>& out, size_t expected) {
  out.assign(expected, 0);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  size_t produced = out.size() - z.avail_out;
  inflateEnd(&z);
  return rc == Z_STREAM_END && produced == expected;
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b. For 50, 60 and 40 the
// estimate is 70, the distances are 20, 10 and 30, and the result is 60.
int paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

std::optional<PngImage> decodePng(const std::string& bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<PngImage> {
    if (error) *error = why;
    return std::nullopt;
  };
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) return fail("no signature");

  PngImage img;
  std::string idat;
  bool sawHeader = false, sawEnd = false;
  size_t pos = 8;
  while (pos < bytes.size()) {
    if (sawEnd) return fail("data after IEND");
    if (bytes.size() - pos < 12) return fail("truncated chunk");
    uint32_t length = be32(bytes, pos);
    // At least 12 bytes are known to remain, so this subtraction cannot wrap around.
    if (length > bytes.size() - pos - 12) return fail("truncated chunk");
    std::string type = bytes.substr(pos + 4, 4);
    // The CRC covers the type and the data but not the length, hence the 4 extra bytes.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + pos + 4), length + 4);
    if (crc != be32(bytes, pos + 8 + length)) return fail("bad CRC in " + type);
    if (!sawHeader && type != "IHDR") return fail("IHDR is not first");
    if (type == "IHDR") {
      if (sawHeader || length != 13) return fail("bad IHDR");
      sawHeader = true;
      img.width = be32(bytes, pos + 8);
      img.height = be32(bytes, pos + 12);
      img.bitDepth = uint8_t(bytes[pos + 16]);
      img.colorType = uint8_t(bytes[pos + 17]);
      if (bytes[pos + 18] != 0 || bytes[pos + 19] != 0) return fail("unknown method");
      if (bytes[pos + 20] != 0) return fail("interlaced");
    } else if (type == "IDAT") {
      idat += bytes.substr(pos + 8, length);
    } else if (type == "IEND") {
      sawEnd = true;
    }
    pos += 12 + length;
  }
  if (!sawEnd) return fail("no IEND");
  // Bounds the buffers allocated below: at most 4096 x 4096 x 4 bytes, 64 MiB, of RGBA.
  if (img.width == 0 || img.height == 0 || img.width > 4096 || img.height > 4096) {
    return fail("bad size");
  }
  int channels = 0;
  switch (img.colorType) {
    case 0:
      channels = 1;
      break;
    case 2:
      channels = 3;
      break;
    case 4:
      channels = 2;
      break;
    case 6:
      channels = 4;
      break;
    default:
      return fail("unsupported colour type");
  }
  if (img.bitDepth != 8) return fail("unsupported bit depth");

  size_t stride = size_t(img.width) * channels;
  std::vector<uint8_t> raw;
  // Each row has one filter byte in front: 24 RGBA pixels take 97 bytes, so 24 rows take 2328.
  if (!inflateAll(idat, raw, (stride + 1) * img.height)) return fail("bad image data");
  // The row above the first one counts as zeros.
  std::vector<uint8_t> prev(stride, 0), cur(stride);
  img.rgba.resize(size_t(img.width) * img.height * 4);
  for (uint32_t y = 0; y < img.height; ++y) {
    const uint8_t* row = &raw[y * (stride + 1)];
    int filter = row[0];
    for (size_t i = 0; i < stride; ++i) {
      int a = i >= size_t(channels) ? cur[i - channels] : 0;
      int b = prev[i];
      int c = i >= size_t(channels) ? prev[i - channels] : 0;
      int x = row[1 + i];
      switch (filter) {
        case 0:
          break;
        case 1:
          x += a;
          break;
        case 2:
          x += b;
          break;
        case 3:
          x += (a + b) / 2;
          break;
        case 4:
          x += paeth(a, b, c);
          break;
        default:
          return fail("unknown filter");
      }
      // Keeps the sum modulo 256, as the filters require: 200 + 100 = 300 is stored as 44.
      cur[i] = uint8_t(x);
    }
    for (uint32_t x = 0; x < img.width; ++x) {
      const uint8_t* s = &cur[x * channels];
      uint8_t* d = &img.rgba[(size_t(y) * img.width + x) * 4];
      switch (channels) {
        case 1:
          d[0] = d[1] = d[2] = s[0];
          d[3] = 255;
          break;
        case 2:
          d[0] = d[1] = d[2] = s[0];
          d[3] = s[1];
          break;
        case 3:
          std::memcpy(d, s, 3);
          d[3] = 255;
          break;
        default:
          std::memcpy(d, s, 4);
          break;
      }
    }
    prev.swap(cur);
  }
  return img;
}

}  // namespace fbtest
