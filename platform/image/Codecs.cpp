// The table of codecs: one row per format. Sniffing, naming, opening and encoding all read it.

#include "platform/image/Codec.h"

#include "platform/image/CodecSupport.h"
#include "platform/image/bmp/BmpCodec.h"
#include "platform/image/gif/GifCodec.h"
#include "platform/image/jpeg/JpegCodec.h"
#include "platform/image/pdf/PdfCodec.h"
#include "platform/image/png/PngCodec.h"
#include "platform/image/tiff/TiffCodec.h"

namespace fb::image {
namespace {

// Order matters: sniffFormat takes the first row whose sniff accepts the bytes. A null encode
// marks a format that encode() must refuse, and the last column decides whether it accepts more
// than one page.
constexpr Codec kCodecs[] = {
    // format      name    sniff        open        encode        several pages
    {Format::BMP, "BMP", bmp::sniff, bmp::open, nullptr, false},
    {Format::JPEG, "JPEG", jpeg::sniff, jpeg::open, jpeg::encode, false},
    {Format::PNG, "PNG", png::sniff, png::open, png::encode, false},
    {Format::GIF, "GIF", gif::sniff, gif::open, gif::encode, false},
    {Format::TIFF, "TIFF", tiff::sniff, tiff::open, tiff::encode, true},
    {Format::PDF, "PDF", pdf::sniff, pdf::open, nullptr, true},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and nobody frees it.
std::span<const Codec> codecs() {
  return kCodecs;
}

// The result points into the table; callers must test it, since a format without a row gives
// nullptr.
const Codec* codecFor(Format format) {
  for (const Codec& c : kCodecs)
    if (c.format == format) return &c;
  return nullptr;
}

Format sniffFormat(const std::uint8_t* bytes, std::size_t length) {
  if (!bytes) return Format::Unknown;
  for (const Codec& c : kCodecs)
    if (c.sniff(bytes, length)) return c.format;
  return Format::Unknown;
}

// Never returns null, so callers can build a std::string from it even for Format::Unknown.
const char* formatName(Format f) {
  const Codec* c = codecFor(f);
  return c ? c->name : "Unknown";
}

std::optional<Bytes> encode(Format format, std::span<const EncodePage> pages,
                            const EncodeOptions& options, std::string* error) {
  const Codec* c = codecFor(format);
  // Here c may be null, which is why this message takes its name from formatName and the later
  // ones from c->name.
  if (!c || !c->encode) {
    detail::fail(error, std::string(formatName(format)) + ": no encoder for this format");
    return std::nullopt;
  }
  if (pages.empty()) {
    detail::fail(error, std::string(c->name) + ": no pages to write");
    return std::nullopt;
  }
  if (pages.size() > 1 && !c->multiPage) {
    detail::fail(error, std::string(c->name) + ": a file holds one page, not " +
                            std::to_string(pages.size()));
    return std::nullopt;
  }
  // Checks every page before the encoder runs, so encoders can dereference the bitmaps. Messages
  // count pages from 1.
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (!pages[i].bitmap) {
      detail::fail(error,
                   std::string(c->name) + ": page " + std::to_string(i + 1) + " has no bitmap");
      return std::nullopt;
    }
  return c->encode(pages, options, error);
}

std::optional<Bytes> encode(Format format, const EncodePage& page, const EncodeOptions& options,
                            std::string* error) {
  // Views the caller's page as a span of one without copying it; the span type selects the
  // overload above, so this does not call itself.
  return encode(format, std::span<const EncodePage>(&page, 1), options, error);
}

}  // namespace fb::image
