#pragma once
// libtiff over memory, with the library's messages captured per handle instead of printed.
// Reading maps the caller's bytes; writing grows a vector.

#include <cstdint>
#include <string>
#include <vector>

#include <tiffio.h>

namespace fb::image::detail {

struct TiffMemory {
  // Reading: the bytes to read. Writing: `out` is grown as libtiff writes and seeks.
  const std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  std::vector<std::uint8_t>* out = nullptr;
  std::uint64_t position = 0;
  std::string error;  // libtiff's first error message on this handle
};

// Opens a handle over `memory` ("r" over data/size, "w" into out). nullptr on failure with
// memory.error set. The memory must outlive the handle; close it with TIFFClose.
TIFF* openTiffMemory(TiffMemory& memory, const char* mode);

// Silences libtiff's process-wide handlers once, for the messages no handle catches.
void quietTiffGlobalHandlers();

}  // namespace fb::image::detail
