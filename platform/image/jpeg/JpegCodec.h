#pragma once
// JPEG through libjpeg: grey stays grey, everything else becomes RGB. The encoder writes the
// JFIF density and reads EncodeOptions::quality; a 1-bit page is written as 8-bit grey.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/image/Codec.h"

namespace fb::image::jpeg {

bool sniff(const std::uint8_t* bytes, std::size_t length);
std::unique_ptr<ImageSource> open(Bytes bytes, std::string* error);
// Called through fb::image::encode, which hands it exactly one page, with a bitmap.
std::optional<Bytes> encode(std::span<const EncodePage> pages, const EncodeOptions& options,
                            std::string* error);

}  // namespace fb::image::jpeg
