/*
 * Walks a JPEG's marker segments from the start-of-image marker to the first scan and collects the
 * frame's facts on the way. The walk ends there, so the scan data is not parsed; jpegIsComplete
 * separately looks at the last two bytes. Neither function keeps state, and both answer null or
 * very short input with a plain refusal.
 */
#include "platform/pdf/JpegHeader.h"

#include <cstring>

namespace fb::pdf {

namespace {

bool isFrameMarker(std::uint8_t m) {
  // SOF0-SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool isStandalone(std::uint8_t m) {
  // TEM and the restart markers carry no length field, so the walk must not read one after them.
  return m == 0x01 || (m >= 0xD0 && m <= 0xD7);
}

std::uint16_t be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

}  // namespace

std::optional<JpegHeader> readJpegHeader(const std::uint8_t* bytes, std::size_t length) {
  if (!bytes || length < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  JpegHeader header;
  bool haveFrame = false;
  bool haveScan = false;
  std::size_t pos = 2;
  while (pos + 1 < length) {
    if (bytes[pos] != 0xFF) return std::nullopt;  // garbage between segments
    std::uint8_t marker = bytes[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    pos += 2;
    if (isStandalone(marker)) continue;
    if (marker == 0xD9 || marker == 0xD8) return std::nullopt;  // EOI or SOI before a scan
    if (pos + 2 > length) return std::nullopt;
    // The length counts its own two bytes: 17 means 15 bytes of body, and anything below 2 is
    // malformed.
    std::size_t segment = be16(bytes + pos);
    if (segment < 2 || pos + segment > length) return std::nullopt;
    const std::uint8_t* body = bytes + pos + 2;
    std::size_t bodyLength = segment - 2;
    if (marker == 0xDA) {  // start of scan: the header is complete
      haveScan = true;
      break;
    }
    if (isFrameMarker(marker)) {
      // Six bytes are read below: precision, two of height, two of width and the component count,
      // with height before width.
      if (bodyLength < 6) return std::nullopt;
      header.bitsPerSample = body[0];
      header.height = be16(body + 1);
      header.width = be16(body + 3);
      header.components = body[5];
      haveFrame = true;
    } else if (marker == 0xEE && bodyLength >= 5 && std::memcmp(body, "Adobe", 5) == 0) {
      header.adobeMarker = true;
    }
    pos += segment;
  }
  if (!haveFrame || !haveScan || header.width <= 0 || header.height <= 0) return std::nullopt;
  if (header.components != 1 && header.components != 3 && header.components != 4)
    return std::nullopt;
  return header;
}

bool jpegIsComplete(const std::uint8_t* bytes, std::size_t length) {
  return bytes && length >= 4 && bytes[length - 2] == 0xFF && bytes[length - 1] == 0xD9;
}

}  // namespace fb::pdf
