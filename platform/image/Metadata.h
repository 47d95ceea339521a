#pragma once
// Maker and model in the Exif and TIFF tags of a JPEG or TIFF file, written without decoding or
// re-encoding its pixels; everything else the file holds stays.
// The file is edited in memory and replaced atomically (a private temporary file beside it,
// renamed over it, with the old permissions); on any failure it stays as it was. An empty make or
// model removes that tag.

#include <string>

namespace fb::image {

bool writeMakeModel(const std::string& path, const std::string& make, const std::string& model,
                    std::string* error = nullptr);

struct MakeModel {
  std::string make;
  std::string model;
};
// Reads them back (Exif first, else TIFF); empty strings when absent.
MakeModel readMakeModel(const std::string& path);

}  // namespace fb::image
