#pragma once
// The pixel size of a page file's pages, read from the file (the page list's cells and the
// actual-size display measure the file, never the record's image).

#include <cstdint>
#include <optional>
#include <string>

#include "ui/ThumbnailImage.h"

// Page `index` of the file: a PDF page at its own size (one pixel per point), otherwise the
// image at that position. nullopt when the file cannot be read or has no such page.
std::optional<PixelSize> pagePixelSize(const std::string& path, std::int64_t index);

// The largest width and the largest height among all pages of the file, each on its own
// (0 × 0 when the file cannot be read). PDF pages count at their own size, as the preview draws
// them.
PixelSize largestPagePixelSize(const std::string& path);
