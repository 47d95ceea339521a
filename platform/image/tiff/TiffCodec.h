#pragma once
// TIFF through libtiff, every directory a page. The encoder writes one directory per page in
// order, with its resolution, Make and Model, compressed as EncodeOptions::compression says.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/image/Codec.h"

namespace fb::image::tiff {

bool sniff(const std::uint8_t* bytes, std::size_t length);
std::unique_ptr<ImageSource> open(Bytes bytes, std::string* error);
// Called through fb::image::encode, which hands it at least one page, each with a bitmap.
std::optional<Bytes> encode(std::span<const EncodePage> pages, const EncodeOptions& options,
                            std::string* error);

}  // namespace fb::image::tiff
