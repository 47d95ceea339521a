#pragma once
// Pages from a folder of image files, in name order: every page of every file that decodes
// (a multi-page TIFF gives several sheets). Hidden files are passed over; a file that does not
// decode is skipped with a console line. Pages are converted to the configured pixel type; their
// resolution is the file's own, or the configured one when the file states none.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sources/virtual/Page.h"

namespace fb::virtualfeeder {

// A decoded page: rows top-down in one of the layouts 1-bit (0 black), 8-bit grey, 24-bit RGB.
struct DecodedPage {
  std::int64_t width = 0;
  std::int64_t height = 0;
  int bitsPerPixel = 0;
  std::int64_t bytesPerRow = 0;
  std::vector<std::uint8_t> pixels;  // height × bytesPerRow
  std::optional<double> dpiX, dpiY;
};

// Reads image files; the plugin's one is backed by the platform's image source.
class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // Pages in the file, or 0 with a message when it is no image this decoder reads.
  virtual std::size_t pageCount(const std::string& path, std::string* error) const = 0;
  virtual std::optional<DecodedPage> decode(const std::string& path, std::size_t index,
                                            std::string* error) const = 0;
  // How many times a file was opened and parsed so far (the pages of one file need it once).
  virtual std::size_t fileOpens() const { return 0; }
};

// The decoder of this build, or nullptr when the build has no image decoding.
std::unique_ptr<ImageDecoder> makeImageDecoder();

class FolderFeed final : public PageFeed {
 public:
  FolderFeed(const std::string& folder, PixelType pixelType, double xResolution, double yResolution,
             std::shared_ptr<const ImageDecoder> decoder);

  std::size_t count() const override { return entries_.size(); }
  std::unique_ptr<Page> open(std::size_t index, std::string* error) const override;

  struct Entry {
    std::string path;
    std::size_t index;
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  PixelType pixelType_;
  double xResolution_, yResolution_;
  std::shared_ptr<const ImageDecoder> decoder_;
  std::vector<Entry> entries_;
};

// The image files of a folder in name order, hidden ones left out; a console line and an empty
// list when the folder cannot be read.
std::vector<std::string> listImageFiles(const std::string& folder);

}  // namespace fb::virtualfeeder
