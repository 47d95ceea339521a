/*
 * Builds a whole BMP in memory and writes it with the bottom row first. saveAsBMPWithName() puts
 * the caller's pixels into BMP colour order, has makeBmpHeader() work out sizes and headers,
 * checks the disk space, copies the rows into a block of sizeImage bytes and hands header and
 * block to writebmp(). The header must come before the allocation, which takes its size and stride
 * from it.
 */
#include "output/BmpWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "log/Log.h"
#include "output/FileWrite.h"

namespace {

// Stores the low byte first whatever the machine's byte order: 0x1234 becomes 0x34, 0x12. Higher
// bits are dropped.
void put16(BmpHeaderArea& a, std::size_t at, std::uint32_t v) {
  a[at] = static_cast<std::uint8_t>(v);
  a[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(BmpHeaderArea& a, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) a[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The bytes are gathered unsigned and converted at the end, so a height stored as negative comes
// back negative.
std::int32_t get32(const BmpHeaderArea& a, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(a[at + i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

constexpr double kInchesPerMetre = 39.37;

}  // namespace

// Truncates rather than rounds: 96 dpi gives 3779.52, stored as 3779.
std::uint32_t pelsPerMeter(std::uint32_t dpi) {
  return static_cast<std::uint32_t>(static_cast<double>(dpi) * kInchesPerMetre);
}

// Counts a whole byte per pixel even at 1 bit, so it asks for far more than such a page fills. A
// 24-bit page 100 wide and 200 high asks for 210 × 100 × 3 = 63000 bytes.
std::int64_t bmpSpaceEstimate(std::int64_t width, std::int64_t height, int bitsPerPixel) {
  return bitsPerPixel == 24 ? (height + 10) * width * 3 : (height + 10) * width;
}

std::optional<BmpHeader> makeBmpHeader(std::int64_t width, std::int64_t height, int bitsPerPixel,
                                       std::uint32_t xRes, std::uint32_t yRes) {
  if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24) return std::nullopt;
  // The header's fields are 32 bits wide: a page whose sizes do not fit them cannot be a BMP
  // (its sizes would wrap round to a file that lies about itself).
  constexpr std::int64_t kMaxSigned = 0x7FFFFFFF;
  constexpr std::int64_t kMaxUnsigned = 0xFFFFFFFF;
  if (width < 0 || height < 0 || width > kMaxSigned || height > kMaxSigned) return std::nullopt;
  BmpHeader h;
  // The colour table has four bytes per entry: two entries give 62 at 1 bit, 256 entries give 1078
  // at 8 bits, which fills the header area exactly.
  h.offBits = bitsPerPixel == 24 ? 54 : 54 + 4 * (1u << bitsPerPixel);
  // Rows are padded to whole 32-bit units: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8
  // units, so 32 bytes.
  h.stride = ((static_cast<std::int64_t>(bitsPerPixel) * width + 31) / 32) * 4;
  // Tested by division because stride × height could overflow even 64 bits. Taking offBits off
  // first leaves room for the headers, so bfSize fits as well.
  if (height > 0 && h.stride > (kMaxUnsigned - h.offBits) / height) return std::nullopt;
  h.sizeImage = h.stride * height;

  // Fields not set below stay zero, among them the compression at offset 30, where zero means
  // uncompressed.
  BmpHeaderArea& a = h.area;
  a[0] = 'B';
  a[1] = 'M';
  put32(a, 2, static_cast<std::uint32_t>(h.offBits + h.sizeImage));  // bfSize
  put32(a, 10, h.offBits);                                           // bfOffBits
  put32(a, 14, 40);                                                  // biSize
  put32(a, 18, static_cast<std::uint32_t>(width));
  put32(a, 22, static_cast<std::uint32_t>(height));  // positive: bottom row first
  put16(a, 26, 1);                                   // biPlanes
  put16(a, 28, static_cast<std::uint32_t>(bitsPerPixel));
  put32(a, 34, static_cast<std::uint32_t>(h.sizeImage));
  put32(a, 38, pelsPerMeter(xRes));
  put32(a, 42, pelsPerMeter(yRes));
  put32(a, 46, bitsPerPixel == 1 ? 2 : bitsPerPixel == 8 ? 256 : 0);  // biClrUsed
  put32(a, 50, bitsPerPixel == 1 ? 2 : 0);                            // biClrImportant

  // Colour table entries are blue, green, red, reserved.
  if (bitsPerPixel == 1) {
    // The table starts at 54, so 58 is the blue byte of entry 1; entry 0 and the reserved bytes
    // keep their zeros.
    for (std::size_t i = 0; i < 3; ++i) a[58 + i] = 255;  // entry 0 black, entry 1 white
  } else if (bitsPerPixel == 8) {
    // A grey ramp: entry 200 sits at 54 + 800 = 854 and gets 200 in all three colours.
    for (std::size_t i = 0; i < 256; ++i)
      for (std::size_t c = 0; c < 3; ++c) a[54 + 4 * i + c] = static_cast<std::uint8_t>(i);
  }
  return h;
}

int writebmp(const char* path, BmpHeaderArea hbmp, std::size_t wInfoSize,
             const std::uint8_t* buffer, std::int64_t dwBmpWidthBytes, OutputServices* services) {
  OutputFile file(services, path);
  if (!file.open()) {
    std::printf("writebmp: file open error\n");
    std::fflush(stdout);
    return -1;
  }
  // The row count comes from the header being written, so the two agree. A zero or negative height
  // writes the header alone, and `buffer` is then not read.
  std::int64_t height = get32(hbmp, 22);
  std::size_t rows = static_cast<std::size_t>(dwBmpWidthBytes * (height > 0 ? height : 0));
  if (wInfoSize > hbmp.size()) wInfoSize = hbmp.size();

  // A short write is a failure: the file would hold a page cut off somewhere. The page appears
  // under its name only once complete.
  fb::Status status = file.write(hbmp.data(), wInfoSize);
  if (status && rows > 0) status = file.write(buffer, rows);
  if (status) status = file.place();
  return writerResult(status);
}

int saveAsBMPWithName(OutputServices& services, std::uint8_t* buffer,
                      const fb::image::Bitmap& imageRep, std::uint32_t xRes, std::uint32_t yRes,
                      const std::string& fileName) {
  fblog::entry("saveAsBMPWithName");
  const std::int64_t width = imageRep.pixelsWide();
  const std::int64_t height = imageRep.pixelsHigh();
  const int bpp = imageRep.bitsPerPixel();
  const std::int64_t bytesPerRow = imageRep.bytesPerRow();

  // Done in place before the checks below, so the buffer is changed even when the save then fails,
  // and saving the same buffer twice would swap the colours back.
  if (bpp == 24) {
    for (std::int64_t y = 0; y < height; ++y) {
      std::uint8_t* p = buffer + y * bytesPerRow;
      for (std::int64_t x = 0; x < width; ++x, p += 3) std::swap(p[0], p[2]);
    }
  }

  auto header = makeBmpHeader(width, height, bpp, xRes, yRes);
  if (!header) {
    fblog::intValueStatus("saveAsBMPWithName", "unsupported bitsPerPixel", bpp);
    fblog::exit("saveAsBMPWithName");
    return -1;
  }

  if (services.checkFreeDiskSpace(bmpSpaceEstimate(width, height, bpp),
                                  services.createFolerprofileFolderName()) == -1) {
    fblog::exit("saveAsBMPWithName");
    return -2;
  }

  // Zeroed because a bitmap row can be shorter than the stride: with rows of 30 bytes and a stride
  // of 32, the last two bytes of each slot are never copied to.
  std::unique_ptr<std::uint8_t, decltype(&std::free)> rows(
      static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(header->sizeImage), 1)),
      &std::free);
  // calloc may return null for zero bytes, which is no failure for an empty page.
  if (!rows && header->sizeImage > 0) {
    fblog::event("saveAsBMPWithName", "Memory is not enough for save BMP image file");
    services.showMemoryNotEnoughMessage();
    fblog::exit("saveAsBMPWithName");
    return -1;
  }

  // Bottom row first. A bitmap row may be longer than the file's stride (rows padded further
  // in memory): only the stride's worth is taken, so the last slot is never overrun.
  const std::int64_t copy = bytesPerRow < header->stride ? bytesPerRow : header->stride;
  std::uint8_t* slot = rows.get();
  for (std::int64_t r = height - 1; r >= 0; --r, slot += header->stride)
    std::memcpy(slot, buffer + r * bytesPerRow, static_cast<std::size_t>(copy));

  int written = writebmp(fileName.c_str(), header->area, header->offBits, rows.get(),
                         header->stride, &services);
  fblog::exit("saveAsBMPWithName");
  // writebmp() reports success as 1, this function as 0; -2 is passed on so that the caller can
  // tell a full disk from other failures.
  if (written == -2) return -2;
  return written == -1 ? -1 : 0;
}
