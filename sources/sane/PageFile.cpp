#include "sources/sane/PageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/image/Codec.h"

namespace fb::sanebridge {

bool fileFormatSupported(TW_UINT16 format) {
  return format == TWFF_TIFF || format == TWFF_PNG;
}

const char* fileExtension(TW_UINT16 format) {
  return format == TWFF_PNG ? "png" : "tif";
}

bool writePageFile(const HeldPage& page, const std::string& path, TW_UINT16 format,
                   std::string* error) {
  const std::int64_t line = twainBytesPerLine(page.pixel, page.width);
  if (!page.rows || page.width <= 0 || page.height <= 0 ||
      static_cast<std::int64_t>(page.rows->size()) < line * page.height) {
    if (error) *error = "there is no page to write";
    return false;
  }
  auto bitmap = fb::image::Bitmap::createPacked(page.width, page.height, bitsPerPixel(page.pixel));
  if (!bitmap || bitmap->bytesPerRow() < line) {
    if (error) *error = "not enough memory for the page";
    return false;
  }
  for (std::int64_t y = 0; y < page.height; ++y)
    std::memcpy(bitmap->row(y), page.rows->data() + y * line, static_cast<std::size_t>(line));
  const fb::image::EncodePage encoded{
      .bitmap = bitmap.get(), .dpiX = page.xResolution, .dpiY = page.yResolution};
  std::optional<fb::image::Bytes> bytes =
      fb::image::encode(format == TWFF_PNG ? fb::image::Format::PNG : fb::image::Format::TIFF,
                        encoded, {.compression = fb::image::TiffCompression::None}, error);
  return bytes && writeFileAtomically(path, *bytes, error);
}

bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  std::filesystem::path target(path);
  std::string temp =
      (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()) /
      ("." + target.filename().string() + ".XXXXXX");
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("cannot create a file beside " + path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int saved = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      errno = saved;
      return fail("cannot write " + path);
    }
    done += static_cast<std::size_t>(n);
  }
  // The usual rights of a new file (mkstemp makes it private).
  mode_t mask = ::umask(022);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && ::fsync(fd) == 0;
  int saved = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    saved = ok ? errno : saved;
    ::unlink(temp.c_str());
    errno = saved;
    return fail("cannot write " + path);
  }
  return true;
}

}  // namespace fb::sanebridge
