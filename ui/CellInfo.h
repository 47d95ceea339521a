#pragma once
// One record of the page list: caption, the page's image as drawn in its thumbnail box, the
// page's file and its page number inside that file. The loader (PageListLoader.h) makes them;
// the page list's cells draw them. Every accessor may be called from any thread: a get and a
// set of the same field never overlap.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace fb::image {
struct Image;
}  // namespace fb::image

class CellInfo {
 public:
  // The image is shared, never copied: a record and its copies draw the same pixels.
  using ImageRef = std::shared_ptr<const fb::image::Image>;

  CellInfo() = default;
  // initWithTitle:subtitle:image:imageFullPath:imageIndex:
  CellInfo(std::string title, std::string subtitle, ImageRef image, std::string imageFullPath,
           std::int32_t imageIndex);
  CellInfo(const CellInfo&) = delete;
  CellInfo& operator=(const CellInfo&) = delete;

  // copyWithZone: a new record with the same five values.
  std::shared_ptr<CellInfo> copy() const;

  std::string title() const;
  void setTitle(std::string v);
  std::string subtitle() const;
  void setSubtitle(std::string v);
  ImageRef image() const;
  void setImage(ImageRef v);
  std::string imageFullPath() const;
  void setImageFullPath(std::string v);
  std::int32_t imageIndex() const;
  void setImageIndex(std::int32_t v);

 private:
  mutable std::mutex mutex_;
  std::string title_;
  std::string subtitle_;
  ImageRef image_;
  std::string imageFullPath_;
  std::int32_t imageIndex_ = 0;
};
