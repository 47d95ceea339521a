#pragma once
// The codecs as a table: one row per format, with its name, how its files are recognised, how
// they are opened, and how pages are encoded into it. Each format lives in its own folder under
// platform/image (bmp/, jpeg/, png/, gif/, tiff/, pdf/), and its row in Codecs.cpp is the only
// place that names it; adding a format is a folder, an enumerator and one row.
//
// Encoders write the resolution they are given (JFIF density, TIFF X/YResolution, PNG pHYs; GIF
// carries none). Numbers in files never follow the user's locale. A 1-bit page becomes 8-bit
// grey where a format cannot hold 1 bit.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image/Bitmap.h"
#include "platform/image/ImageSource.h"

namespace fb::image {

using Bytes = std::vector<std::uint8_t>;

enum class TiffCompression { None, LZW };

// What an encoder is told besides the pages; each format reads only its own fields.
struct EncodeOptions {
  // JPEG: 1-100 (the system's compression factor 0.25 is quality 25).
  int quality = 75;
  // TIFF: LZW, or none for files other programs read back strip by strip.
  TiffCompression compression = TiffCompression::LZW;
};

// One page to encode, with the resolution written for it.
struct EncodePage {
  const Bitmap* bitmap = nullptr;
  double dpiX = 72;
  double dpiY = 72;
  // TIFF: written as the Make and Model tags when not empty. (Initialised here so that a page
  // given by designated initialisers leaves them out without a warning.)
  std::string make = {};
  std::string model = {};
};

struct Codec {
  Format format;
  const char* name;
  // Whether the first bytes of a file (not its name) are this format's.
  bool (*sniff)(const std::uint8_t* bytes, std::size_t length);
  // Validates the headers and returns a ready source, or nullptr with a message.
  std::unique_ptr<ImageSource> (*open)(Bytes bytes, std::string* error);
  // The pages as one file, or nullopt with a message; nullptr where the format is only read
  // here (BMP files are written by the BMP writer, PDF documents by platform/pdf).
  std::optional<Bytes> (*encode)(std::span<const EncodePage> pages, const EncodeOptions& options,
                                 std::string* error);
  // Whether one file holds several pages.
  bool multiPage;
};

// Every row, in sniffing order.
std::span<const Codec> codecs();
// The row of a format; nullptr for Format::Unknown.
const Codec* codecFor(Format format);

// The pages as one file of `format`; nullopt with a message when the format has no encoder here,
// when there is no page or more than a single-page format holds, or when the encoder fails.
std::optional<Bytes> encode(Format format, std::span<const EncodePage> pages,
                            const EncodeOptions& options = {}, std::string* error = nullptr);
std::optional<Bytes> encode(Format format, const EncodePage& page,
                            const EncodeOptions& options = {}, std::string* error = nullptr);

}  // namespace fb::image
