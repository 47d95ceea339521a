#pragma once
// Maker and model in the Exif and TIFF tags of a JPEG or TIFF file, written without decoding or
// re-encoding its pixels; everything else the file holds stays.
// The file is edited in memory and replaced atomically (a private temporary file beside it,
// renamed over it, with the old permissions); on any failure it stays as it was. An empty make or
// model removes that tag.

#include <cstdint>
#include <string>
#include <vector>

namespace fb::image {

// The same edit on a file's bytes in memory, for a writer that stamps a file before its first
// write: the result is the file writeMakeModel would leave. False (bytes unchanged) when the
// bytes are no JPEG or TIFF or cannot be edited.
bool withMakeModel(std::vector<std::uint8_t>& bytes, const std::string& make,
                   const std::string& model, std::string* error = nullptr);

bool writeMakeModel(const std::string& path, const std::string& make, const std::string& model,
                    std::string* error = nullptr);

struct MakeModel {
  std::string make;
  std::string model;
};
// Reads them back (Exif first, else TIFF); empty strings when absent.
MakeModel readMakeModel(const std::string& path);

}  // namespace fb::image
