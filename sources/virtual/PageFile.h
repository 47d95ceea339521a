#pragma once
// Writes a whole page into a file for the file transfer: an uncompressed BMP (written here, rows
// streamed bottom-up, so the page is never held whole) or an uncompressed TIFF through the
// platform's encoder. The file appears whole or not at all (an atomic write).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sources/virtual/Page.h"

namespace fb::virtualfeeder {

enum class PageFileFormat { Bmp, Tiff };

// The BMP file and info headers and the palette (2 entries at 1 bit, 256 greys at 8 bits),
// with the resolution in pixels per metre; nullopt when the file would exceed 4 GiB.
std::optional<std::vector<std::uint8_t>> bmpHeader(const PageGeometry& geometry);
// Bytes of one BMP row, padded to four bytes.
std::int64_t bmpRowStride(const PageGeometry& geometry);

bool writePageFile(const Page& page, const std::string& path, PageFileFormat format,
                   std::string* error);

// TIFF bytes of the whole page (TiffPageFile.cpp), nullopt with a message on failure.
std::optional<std::vector<std::uint8_t>> encodePageTiff(const Page& page, std::string* error);

}  // namespace fb::virtualfeeder
