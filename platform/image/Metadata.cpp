// Make and model through Exiv2: the tags 271/272 of IFD0, which are the Exif and the TIFF
// maker and model at once. Exiv2 rewrites only the metadata segments; the compressed pixel data
// is copied as it is. The file is edited in memory and replaced atomically.

#include "platform/image/Metadata.h"

#include <exiv2/exiv2.hpp>

#include "platform/image/CodecSupport.h"
#include "platform/image/ExifSupport.h"
#include "platform/image/FileIo.h"

namespace fb::image {
namespace {

void setOrErase(Exiv2::ExifData& exif, const char* key, const std::string& value) {
  Exiv2::ExifKey k(key);
  auto it = exif.findKey(k);
  if (value.empty()) {
    if (it != exif.end()) exif.erase(it);
    return;
  }
  // read() ends the text in its zero byte, as an ASCII tag must; the constructor does not.
  Exiv2::AsciiValue v;
  v.read(value);
  if (it != exif.end())
    it->setValue(&v);
  else
    exif.add(k, &v);
}

}  // namespace

bool withMakeModel(std::vector<std::uint8_t>& bytes, const std::string& make,
                   const std::string& model, std::string* error) {
  Format format = sniffFormat(bytes.data(), bytes.size());
  if (format != Format::JPEG && format != Format::TIFF)
    return detail::fail(error, "not a JPEG or TIFF file");

  detail::setUpExiv2();
  std::vector<std::uint8_t> rewritten;
  try {
    auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
    if (!image.get()) return detail::fail(error, "the metadata cannot be read");
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    setOrErase(exif, "Exif.Image.Make", make);
    setOrErase(exif, "Exif.Image.Model", model);
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0) return detail::fail(error, "the rewritten file cannot be read");
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf buf = io.read(static_cast<long>(io.size()));
    io.close();
    if (buf.size_ <= 0) return detail::fail(error, "the rewritten file is empty");
    rewritten.assign(buf.pData_, buf.pData_ + buf.size_);
  } catch (const Exiv2::AnyError& e) {
    return detail::fail(error, e.what());
  } catch (const std::exception& e) {
    return detail::fail(error, e.what());
  }
  if (sniffFormat(rewritten.data(), rewritten.size()) != format)
    return detail::fail(error, "the rewritten file is not valid");
  bytes = std::move(rewritten);
  return true;
}

bool writeMakeModel(const std::string& path, const std::string& make, const std::string& model,
                    std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!detail::readWholeFile(path, bytes, error)) return false;
  std::string why;
  if (!withMakeModel(bytes, make, model, &why)) return detail::fail(error, path + ": " + why);
  return detail::replaceFileAtomically(path, bytes, error);
}

MakeModel readMakeModel(const std::string& path) {
  auto source = ImageSource::open(path);
  if (!source) return {};
  auto props = source->propertiesAt(0);
  if (!props) return {};
  return MakeModel{props->make, props->model};
}

}  // namespace fb::image
