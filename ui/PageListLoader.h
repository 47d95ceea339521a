#pragma once
// The page-list loader (GetImageFromImageFolder): turns every page-path entry from iNextImage
// on into page records, one per page; a multi-page PDF or TIFF file is opened once for all its
// consecutive entries. The record keeps each page reduced to the largest size a thumbnail box
// draws (ThumbnailImage.h), decoded at reduced scale where the format allows it (JPEG files and
// our PDF pages), a strip at a time and reduced as its rows come where the page is stored in
// strips (TIFF), and at full size otherwise; no scratch file is written.
//
// Limits: at most 50 high-resolution pages per run (the alert once per scan, further pages of
// that scan dropped silently); a file that cannot be read or converted ends the call and drops
// itself and every later new path (the alert once per scan); a missing file is dropped
// silently; an exception shows the memory alert and skips the rest of the call. A PDF or
// multi-image file without a single page ends the call like an unreadable file, so the loop
// never stalls on it.
//
// The preview-only page (one page, replaced by every new one) stands outside the cap: it is
// never counted and never dropped for it, so a preview always shows the page just scanned.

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
  // The preview-only page's path; null when the caller has none.
  const std::string* previewPage = nullptr;
};

// What the loader needs from the application.
class PageListLoaderServices {
 public:
  virtual ~PageListLoaderServices() = default;
  // The alerts "NoDisplayImage" (shown once per scan by the application) and "ShowNoMem".
  virtual void showNoDisplayImageMessage() = 0;
  virtual void showMemoryNotEnoughMessage() = 0;
  // get_free_memory.
  virtual std::uint64_t freeMemory() = 0;
};

// The caption of page k (0-based) of a file holding `pageCount` pages: the base name, followed
// by "(k+1)" when the file holds more than one page.
std::string pageCaption(const std::string& baseName, std::int64_t pageCount, std::int64_t k);

void loadNewPages(PageListState& state, PageListLoaderServices& services);

// True while the preview-only page is the last page-path entry and the last record.
bool previewPageListed(const std::vector<std::string>& imageFilePath,
                       const std::vector<std::shared_ptr<CellInfo>>& cellInfos,
                       const std::string& previewPage);

// The preview-only page leaves both lists: its entry at the end of the page-path list, its
// record when the loader has made one, and iNextImage steps back with them, so that the path
// which takes the entry's place is loaded and no stale record stays behind.
void dropPreviewPage(PageListState& state);
