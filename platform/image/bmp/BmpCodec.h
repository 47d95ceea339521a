#pragma once
// BMP, read only here (the BMP writer in output/ writes it): uncompressed 1, 4, 8 bits with a
// palette, 16, 24 and 32 bits (plain or with channel masks), bottom-up or top-down.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/image/Codec.h"

namespace fb::image::bmp {

bool sniff(const std::uint8_t* bytes, std::size_t length);
std::unique_ptr<ImageSource> open(Bytes bytes, std::string* error);

}  // namespace fb::image::bmp
