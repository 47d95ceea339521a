#pragma once
// PDF pages through poppler-cpp (in the PDF engine, PdfReaderEngine.h), rendered at 72 dpi over
// white; read only here (platform/pdf builds documents).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/image/Codec.h"

namespace fb::image::pdf {

bool sniff(const std::uint8_t* bytes, std::size_t length);
std::unique_ptr<ImageSource> open(Bytes bytes, std::string* error);

}  // namespace fb::image::pdf
