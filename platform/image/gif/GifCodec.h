#pragma once
// GIF through giflib: the first frame on a white canvas of the logical screen's size. The encoder
// writes 2 palette entries at 1 bit, 256 greys at 8 bits, and quantises 24-bit pages to 256
// colours with dithering (libimagequant); GIF carries no resolution.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/image/Codec.h"

namespace fb::image::gif {

bool sniff(const std::uint8_t* bytes, std::size_t length);
std::unique_ptr<ImageSource> open(Bytes bytes, std::string* error);
// Called through fb::image::encode, which hands it exactly one page, with a bitmap.
std::optional<Bytes> encode(std::span<const EncodePage> pages, const EncodeOptions& options,
                            std::string* error);

}  // namespace fb::image::gif
