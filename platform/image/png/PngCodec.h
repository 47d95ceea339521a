#pragma once
// PNG through libpng: every colour type and depth is read as 1-bit, 8-bit grey or 24-bit RGB.
// The encoder writes the resolution as pHYs at a low zlib level (level 6 is several times slower
// on a scanned page and gains little on it).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/image/Codec.h"

namespace fb::image::png {

bool sniff(const std::uint8_t* bytes, std::size_t length);
std::unique_ptr<ImageSource> open(Bytes bytes, std::string* error);
// Called through fb::image::encode, which hands it exactly one page, with a bitmap.
std::optional<Bytes> encode(std::span<const EncodePage> pages, const EncodeOptions& options,
                            std::string* error);

}  // namespace fb::image::png
