// Format sniffing and the table of decoders. Adding a format is one line in kDecoders.

#include "platform/image/ImageSource.h"

#include <cstring>
#include <new>

#include "platform/image/CodecSupport.h"
#include "platform/image/FileIo.h"

namespace fb::image {
namespace {

bool startsWith(const std::uint8_t* bytes, std::size_t length, const char* magic, std::size_t n) {
  return length >= n && std::memcmp(bytes, magic, n) == 0;
}

struct Decoder {
  Format format;
  detail::Opener open;
};

constexpr Decoder kDecoders[] = {
    {Format::BMP, detail::openBmp},   {Format::JPEG, detail::openJpeg},
    {Format::PNG, detail::openPng},   {Format::GIF, detail::openGif},
    {Format::TIFF, detail::openTiff}, {Format::PDF, detail::openPdf},
};

}  // namespace

Format sniffFormat(const std::uint8_t* bytes, std::size_t length) {
  if (!bytes) return Format::Unknown;
  if (startsWith(bytes, length, "BM", 2)) return Format::BMP;
  if (startsWith(bytes, length, "\xFF\xD8\xFF", 3)) return Format::JPEG;
  if (startsWith(bytes, length, "\x89PNG\r\n\x1A\n", 8)) return Format::PNG;
  if (startsWith(bytes, length, "GIF87a", 6) || startsWith(bytes, length, "GIF89a", 6))
    return Format::GIF;
  if (startsWith(bytes, length, "II*\0", 4) || startsWith(bytes, length, "MM\0*", 4) ||
      startsWith(bytes, length, "II+\0", 4) || startsWith(bytes, length, "MM\0+", 4))
    return Format::TIFF;
  if (startsWith(bytes, length, "%PDF-", 5)) return Format::PDF;
  return Format::Unknown;
}

const char* formatName(Format f) {
  switch (f) {
    case Format::BMP:
      return "BMP";
    case Format::JPEG:
      return "JPEG";
    case Format::PNG:
      return "PNG";
    case Format::GIF:
      return "GIF";
    case Format::TIFF:
      return "TIFF";
    case Format::PDF:
      return "PDF";
    case Format::Unknown:
      break;
  }
  return "Unknown";
}

std::unique_ptr<ImageSource> ImageSource::open(const std::string& path, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!detail::readWholeFile(path, bytes, error)) return nullptr;
  return openData(std::move(bytes), error);
}

std::unique_ptr<ImageSource> ImageSource::openData(std::vector<std::uint8_t> bytes,
                                                   std::string* error) {
  if (bytes.empty()) {
    detail::fail(error, "the file is empty");
    return nullptr;
  }
  Format format = sniffFormat(bytes.data(), bytes.size());
  for (const Decoder& d : kDecoders)
    if (d.format == format) {
      try {
        return d.open(std::move(bytes), error);
      } catch (const std::bad_alloc&) {
        detail::fail(error, std::string(formatName(format)) + ": not enough memory");
        return nullptr;
      }
    }
  detail::fail(error, "the file is not an image of a known format");
  return nullptr;
}

}  // namespace fb::image
