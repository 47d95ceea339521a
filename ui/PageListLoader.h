#pragma once
// The page-list loader (GetImageFromImageFolder): turns every page-path entry from iNextImage
// on into page records, one per page; a multi-page PDF or TIFF file is opened once for all its
// consecutive entries. Each page passes once through the thumbnail conversion file (a JPEG at
// the display resolution), which is decoded again and deleted; the record keeps that image
// reduced to the largest size a thumbnail box draws (ThumbnailImage.h).
//
// Limits: at most 50 high-resolution pages per run (the alert once per scan, further pages of
// that scan dropped silently); a file that cannot be read or converted ends the call and drops
// itself and every later new path (the alert once per scan); a missing file is dropped
// silently; an exception shows the memory alert and skips the rest of the call. A PDF or
// multi-image file without a single page ends the call like an unreadable file, so the loop
// never stalls on it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/Bitmap.h"
#include "ui/CellInfo.h"

// The high-resolution limit per run and the free-memory warning level (0.05 × 2^30 bytes).
inline constexpr std::int32_t kHighResolutionPageLimit = 50;
inline constexpr double kFreeMemoryWarningBytes = 53687091.2;

// The state the loader reads and changes: the application's two lists and the process-wide
// loader values.
struct PageListState {
  std::vector<std::string>& imageFilePath;
  std::vector<std::shared_ptr<CellInfo>>& cellInfos;
  std::int32_t& iNextImage;
  std::int32_t& gHighResolutionPage;
  std::int32_t& gHighResolutionPageCount;
  std::int32_t& gNoDisplayAlertState;
};

// What the loader needs from the application.
class PageListLoaderServices {
 public:
  virtual ~PageListLoaderServices() = default;
  // The alerts "NoDisplayImage" (shown once per scan by the application) and "ShowNoMem".
  virtual void showNoDisplayImageMessage() = 0;
  virtual void showMemoryNotEnoughMessage() = 0;
  // Writes the page as a JPEG to thumbnailFile() (saveAsJpegWithName_transfer, type 3, in the
  // scratch folder); negative on failure.
  virtual int convertToThumbnailFile(const fb::image::Image& page) = 0;
  virtual const std::string& thumbnailFile() const = 0;
  // get_free_memory.
  virtual std::uint64_t freeMemory() = 0;
};

// The caption of page k (0-based) of a file holding `pageCount` pages: the base name, followed
// by "(k+1)" when the file holds more than one page.
std::string pageCaption(const std::string& baseName, std::int64_t pageCount, std::int64_t k);

void loadNewPages(PageListState& state, PageListLoaderServices& services);
