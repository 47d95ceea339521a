/*
 * Guards the fields of a page-list record with one mutex, locked afresh in each accessor. A lock
 * covers a single get or set, so a reader fetching several fields in turn may see another thread's
 * change between them; copy() reads all five under one lock and so gets a consistent set. The
 * constructor needs no lock, as no other thread can reach the object yet.
 */
#include "ui/CellInfo.h"

CellInfo::CellInfo(std::string title, std::string subtitle, ImageRef image,
                   std::string imageFullPath, std::int32_t imageIndex)
    : title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      image_(std::move(image)),
      imageFullPath_(std::move(imageFullPath)),
      imageIndex_(imageIndex) {}

// The new record gets a mutex of its own, and its constructor does not lock, so holding this one
// cannot deadlock.
std::shared_ptr<CellInfo> CellInfo::copy() const {
  std::lock_guard lock(mutex_);
  return std::make_shared<CellInfo>(title_, subtitle_, image_, imageFullPath_, imageIndex_);
}

// Returned by value, so the string is copied while the lock is held; a reference would be read
// after its release.
std::string CellInfo::title() const {
  std::lock_guard lock(mutex_);
  return title_;
}
void CellInfo::setTitle(std::string v) {
  std::lock_guard lock(mutex_);
  title_ = std::move(v);
}
std::string CellInfo::subtitle() const {
  std::lock_guard lock(mutex_);
  return subtitle_;
}
void CellInfo::setSubtitle(std::string v) {
  std::lock_guard lock(mutex_);
  subtitle_ = std::move(v);
}
CellInfo::ImageRef CellInfo::image() const {
  std::lock_guard lock(mutex_);
  return image_;
}
void CellInfo::setImage(ImageRef v) {
  std::lock_guard lock(mutex_);
  // The record's hold on the previous image ends here, under the lock; if it was the last one, the
  // image is freed at this point.
  image_ = std::move(v);
}
std::string CellInfo::imageFullPath() const {
  std::lock_guard lock(mutex_);
  return imageFullPath_;
}
void CellInfo::setImageFullPath(std::string v) {
  std::lock_guard lock(mutex_);
  imageFullPath_ = std::move(v);
}
std::int32_t CellInfo::imageIndex() const {
  std::lock_guard lock(mutex_);
  return imageIndex_;
}
void CellInfo::setImageIndex(std::int32_t v) {
  std::lock_guard lock(mutex_);
  imageIndex_ = v;
}
