// Placeholders so that callers link while the codecs are being written.
#include "platform/image/Encoders.h"
#include "platform/image/ImageSource.h"
#include "platform/image/Metadata.h"

namespace fb::image {
namespace {
// Callers returning an optional or a pointer name T themselves, because nullopt or nullptr would
// otherwise deduce its own type; a plain false deduces bool correctly. A null `error` is allowed
// and simply gets no message.
template <typename T>
T notYet(std::string* error, T value) {
  if (error) *error = "image codec not available yet";
  return value;
}
}  // namespace

// The empty optional marks the failure, so callers must test the result before using the bytes.
std::optional<Bytes> encodeJpeg(const Bitmap&, double, double, int, std::string* error) {
  return notYet<std::optional<Bytes>>(error, std::nullopt);
}
std::optional<Bytes> encodePng(const Bitmap&, double, double, std::string* error) {
  return notYet<std::optional<Bytes>>(error, std::nullopt);
}
std::optional<Bytes> encodeGif(const Bitmap&, std::string* error) {
  return notYet<std::optional<Bytes>>(error, std::nullopt);
}
std::optional<Bytes> encodeTiff(std::span<const TiffPage>, TiffCompression, std::string* error) {
  return notYet<std::optional<Bytes>>(error, std::nullopt);
}
// The arguments are not read, so any pointer and length give Unknown.
Format sniffFormat(const std::uint8_t*, std::size_t) {
  return Format::Unknown;
}
const char* formatName(Format) {
  return "Unknown";
}
std::unique_ptr<ImageSource> ImageSource::open(const std::string&, std::string* error) {
  return notYet<std::unique_ptr<ImageSource>>(error, nullptr);
}
std::unique_ptr<ImageSource> ImageSource::openData(std::vector<std::uint8_t>, std::string* error) {
  return notYet<std::unique_ptr<ImageSource>>(error, nullptr);
}
bool writeMakeModel(const std::string&, const std::string&, const std::string&,
                    std::string* error) {
  return notYet(error, false);
}
// There is no error parameter here: the caller gets two empty strings, the same result as for a
// file without these tags.
MakeModel readMakeModel(const std::string&) {
  return {};
}
}  // namespace fb::image
