#include "platform/image/FileIo.h"

#include "platform/foundation/FileRead.h"
#include "platform/foundation/FileWrite.h"
#include "platform/image/CodecSupport.h"

namespace fb::image::detail {

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
  // Images are bounded by memory only; a device or FIFO is refused like any non-file.
  auto bytes = fb::file::readFileBytes(path, fb::file::kNoReadLimit);
  if (!bytes) return fail(error, bytes.status().message());
  out = std::move(*bytes);
  return true;
}

bool replaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                           std::string* error) {
  fb::Status status = fb::file::writeFileAtomically(path, bytes);
  return status ? true : fail(error, status.message());
}

}  // namespace fb::image::detail
