#pragma once
// The BMP writer: an uncompressed Windows bitmap with the 40-byte information header, written
// with plain file calls. Pages of 1, 8 and 24 bits per pixel.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "output/OutputServices.h"
#include "platform/image/Bitmap.h"

// 14 + 40 + 256 × 4: the file header, the information header and the largest colour table.
inline constexpr std::size_t kBmpHeaderAreaSize = 1078;
using BmpHeaderArea = std::array<std::uint8_t, kBmpHeaderAreaSize>;

struct BmpHeader {
  BmpHeaderArea area{};        // zeroed, then filled; the first offBits bytes are written
  std::uint32_t offBits = 0;   // 54 at 24 bits, 54 + 4 × 2^bpp otherwise
  std::int64_t stride = 0;     // ((bpp × width + 31) div 32) × 4
  std::int64_t sizeImage = 0;  // stride × height
};

// The headers and colour table of a page; nullopt for depths other than 1, 8 and 24 bits, and
// for a page whose sizes do not fit the 32-bit header fields (a file over 4 GiB).
std::optional<BmpHeader> makeBmpHeader(std::int64_t width, std::int64_t height, int bitsPerPixel,
                                       std::uint32_t xRes, std::uint32_t yRes);

// Pixels per metre from dots per inch: dpi × 39.37 in double precision, truncated.
std::uint32_t pelsPerMeter(std::uint32_t dpi);

// The free space the writer asks for: (height + 10) × width, × 3 at 24 bits per pixel.
std::int64_t bmpSpaceEstimate(std::int64_t width, std::int64_t height, int bitsPerPixel);

// Writes the first wInfoSize header bytes, then stride × biHeight bytes of the bottom-up rows,
// through a temporary beside the path (output/FileWrite.h; without services the file replaces
// what is at the path). 1 written; -1 the file did not open ("writebmp: file open error\n" on
// standard output) or a write failed for another reason than a full disk; -2 the disk filled
// up. A failed write leaves no file at the path.
int writebmp(const char* path, BmpHeaderArea hbmp, std::size_t wInfoSize,
             const std::uint8_t* buffer, std::int64_t dwBmpWidthBytes,
             OutputServices* services = nullptr);

// Writes the page held in `buffer` (top row first, imageRep.bytesPerRow() apart). At 24 bits
// per pixel the buffer is left in blue-green-red order. 0 written, -1 failed (no file), -2 not
// enough free disk space on the volume of services.createFolerprofileFolderName() or the disk
// filled up while writing (no file).
int saveAsBMPWithName(OutputServices& services, std::uint8_t* buffer,
                      const fb::image::Bitmap& imageRep, std::uint32_t xRes, std::uint32_t yRes,
                      const std::string& fileName);
