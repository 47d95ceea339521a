/*
 * Builds a feed of pages out of a folder in two passes. The constructor decodes each page as a
 * trial and records where the good ones are, without keeping their pixels. Later, open decodes the
 * one page asked for and wraps it in a page object that converts rows on demand. Both passes apply
 * the same plausibility test, on which the row arithmetic relies.
 */
#include "sources/virtual/FolderFeed.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/Console.h"
#include "sources/virtual/PixelConvert.h"

namespace fb::virtualfeeder {

namespace {

class DecodedImagePage final : public Page {
 public:
  DecodedImagePage(DecodedPage decoded, PixelType type, double xRes, double yRes)
      : decoded_(std::move(decoded)) {
    // Read from the member, since the parameter has been moved from by now.
    geometry_.width = decoded_.width;
    geometry_.height = decoded_.height;
    geometry_.pixelType = type;
    // Each axis falls back separately, so a file that states one resolution keeps it and takes the
    // other from the settings.
    geometry_.xResolution = decoded_.dpiX.value_or(xRes);
    geometry_.yResolution = decoded_.dpiY.value_or(yRes);
  }
  const PageGeometry& geometry() const override { return geometry_; }
  void renderRow(std::int64_t y, std::uint8_t* out) const override {
    // The pixel buffer is only vouched for up to height rows; rows outside that range get the
    // stripe pattern and never index into it.
    if (y < 0 || y >= geometry_.height) {
      renderOverrunRow(geometry_, y, out);
      return;
    }
    // Steps by the stored row size, which may include padding, and not by a size worked out from
    // the width.
    const std::uint8_t* src = decoded_.pixels.data() + y * decoded_.bytesPerRow;
    convertRow(src, decoded_.bitsPerPixel, geometry_.width, geometry_.pixelType, out);
  }

 private:
  DecodedPage decoded_;
  PageGeometry geometry_;
};

// A decoded page whose description matches its storage; anything else is refused, not read.
bool plausible(const DecodedPage& p) {
  if (p.width <= 0 || p.height <= 0) return false;
  if (p.bitsPerPixel != 1 && p.bitsPerPixel != 8 && p.bitsPerPixel != 24) return false;
  // The fewest bytes a row can take: 10 pixels need 2 bytes at 1 bit, 10 at 8 bits and 30 at 24
  // bits. A longer row is accepted as padded.
  std::int64_t line = p.bitsPerPixel == 1 ? (p.width + 7) / 8 : p.width * (p.bitsPerPixel / 8);
  if (p.bytesPerRow < line) return false;
  return static_cast<std::uint64_t>(p.bytesPerRow) * static_cast<std::uint64_t>(p.height) <=
         p.pixels.size();
}

}  // namespace

std::vector<std::string> listImageFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) {
    fb::consolef("Zelvora Virtual Feeder: cannot read the image folder %s: %s", folder.c_str(),
                 ec.message().c_str());
    return {};
  }
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    // The separate error code means that an entry whose type cannot be read is skipped by itself,
    // without ending the listing. Subfolders are passed over too.
    if (!fs::is_regular_file(it->path(), typeError)) continue;
    names.push_back(name);
  }
  // Directory order is unspecified, so sorting fixes the page order. It compares characters, not
  // numbers: "page10.png" comes before "page2.png".
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  for (const auto& n : names) paths.push_back((fs::path(folder) / n).string());
  return paths;
}

FolderFeed::FolderFeed(const std::string& folder, PixelType pixelType, double xResolution,
                       double yResolution, std::shared_ptr<const ImageDecoder> decoder)
    : pixelType_(pixelType),
      xResolution_(xResolution),
      yResolution_(yResolution),
      decoder_(std::move(decoder)) {
  if (!decoder_) {
    fb::console("Zelvora Virtual Feeder: this build cannot decode image files; no pages");
    return;
  }
  // Every page is decoded once here so that the pending count never promises a page that
  // cannot be delivered.
  for (const std::string& path : listImageFiles(folder)) {
    std::string error;
    std::size_t n = decoder_->pageCount(path, &error);
    if (n == 0) {
      fb::consolef("Zelvora Virtual Feeder: skipping %s: %s", path.c_str(),
                   error.empty() ? "not an image" : error.c_str());
      continue;
    }
    for (std::size_t i = 0; i < n; ++i) {
      // Drops the message of an earlier page, which would otherwise be printed as the reason for
      // this one.
      error.clear();
      auto page = decoder_->decode(path, i, &error);
      if (!page || !plausible(*page)) {
        fb::consolef("Zelvora Virtual Feeder: skipping page %zu of %s: %s", i + 1, path.c_str(),
                     error.empty() ? "undecodable" : error.c_str());
        continue;
      }
      // A skipped page closes the gap: if the second of three pages fails, feed positions 0 and 1
      // stand for file pages 0 and 2.
      entries_.push_back({path, i});
    }
  }
}

std::unique_ptr<Page> FolderFeed::open(std::size_t index, std::string* error) const {
  if (index >= entries_.size() || !decoder_) {
    if (error) *error = "no such page";
    return nullptr;
  }
  const Entry& e = entries_[index];
  auto page = decoder_->decode(e.path, e.index, error);
  // Checked again because the file may have changed since the constructor decoded it. The
  // decoder's own message is kept if it gave one.
  if (!page || !plausible(*page)) {
    if (error && error->empty()) *error = e.path + " no longer decodes";
    return nullptr;
  }
  return std::make_unique<DecodedImagePage>(std::move(*page), pixelType_, xResolution_,
                                            yResolution_);
}

}  // namespace fb::virtualfeeder
