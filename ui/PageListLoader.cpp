#include "ui/PageListLoader.h"

#include <algorithm>

#include "log/Log.h"
#include "output/ExceptionReport.h"
#include "output/RasterEncoder.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileRead.h"
#include "platform/image/ImageSource.h"
#include "ui/PagePath.h"
#include "ui/RowReducer.h"
#include "ui/ThumbnailImage.h"

namespace {

constexpr const char* kOperation = "GetImageFromImageFolder";

enum class PageFileKind { Pdf, MultiImage, Single };

// Only the extension decides, compared exactly.
PageFileKind kindOf(const std::string& path) {
  const std::string ext = pathExtension(path);
  if (ext == "pdf") return PageFileKind::Pdf;
  if (ext == "tif") return PageFileKind::MultiImage;
  return PageFileKind::Single;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& out) {
  auto bytes = fb::file::readFileBytes(path, fb::file::kNoReadLimit);
  if (bytes) out = std::move(*bytes);
  return bytes.ok();
}

// Page k decoded at reduced scale where the format allows it (a JPEG by DCT scaling), then
// reduced by area averaging to `target`.
std::shared_ptr<fb::image::Bitmap> reducedFromPage(const fb::image::ImageSource& source,
                                                   std::size_t k, PixelSize target) {
  // Twice the record's size keeps the areas a reduced pixel stands for small against those the
  // record's pixels average.
  fb::image::ReducedPage decoded = source.reducedPageAt(k, 2 * target.width, 2 * target.height);
  // A reduced page short of the target (a decoder's own rounding) is decoded at full size.
  if (decoded.bitmap && (decoded.bitmap->pixelsWide() < target.width ||
                         decoded.bitmap->pixelsHigh() < target.height)) {
    decoded.bitmap = source.bitmapAt(k);
    if (decoded.bitmap) {
      decoded.fullWidth = decoded.bitmap->pixelsWide();
      decoded.fullHeight = decoded.bitmap->pixelsHigh();
    }
  }
  if (!decoded.bitmap) return nullptr;
  return reduceScaledToSize(std::move(decoded.bitmap), {decoded.fullWidth, decoded.fullHeight},
                            target);
}

// Page k, decoded a part at a time (a TIFF page's strips), reduced to `target` as its rows come:
// the page is never held whole.
std::shared_ptr<fb::image::Bitmap> reducedFromRows(const fb::image::ImageSource& source,
                                                   std::size_t k,
                                                   const fb::image::ImageProperties& props,
                                                   PixelSize target) {
  const PixelSize size{props.pixelWidth, props.pixelHeight};
  std::unique_ptr<RowReducer> reducer = RowReducer::create(size, props.bitsPerPixel, size, target);
  if (!reducer) return nullptr;
  if (!source.rowsAt(k, [&](std::int64_t y, const std::uint8_t* row) { reducer->addRow(y, row); }))
    return nullptr;
  return reducer->finish();
}

// The record's image of page k, reduced by area averaging to the size a record keeps. Its size in
// points is the full page's at the display resolution, as the display conversion stated it.
// nullptr when the page cannot be decoded or reduced.
std::shared_ptr<const fb::image::Image> recordImage(const fb::image::ImageSource& source,
                                                    std::size_t k) {
  const std::optional<fb::image::ImageProperties> props = source.propertiesAt(k);
  if (!props) return nullptr;
  const PixelSize target = fittedPixelSize(props->pixelWidth, props->pixelHeight,
                                           kRecordImageMaxWidth, kRecordImageMaxHeight);
  std::shared_ptr<fb::image::Bitmap> reduced = source.decodesInParts(k)
                                                   ? reducedFromRows(source, k, *props, target)
                                                   : reducedFromPage(source, k, target);
  if (!reduced) return nullptr;
  auto image = std::make_shared<fb::image::Image>();
  image->widthPoints = static_cast<double>(props->pixelWidth) * 72 / kTransferResolution;
  image->heightPoints = static_cast<double>(props->pixelHeight) * 72 / kTransferResolution;
  image->bitmap = std::move(reduced);
  return image;
}

// Shortens the list but never lengthens it; a negative size changes nothing.
void cutBackTo(std::vector<std::string>& list, std::int32_t size) {
  if (size >= 0 && list.size() > static_cast<std::size_t>(size)) list.resize(size);
}

bool endsWithPreviewPage(const PageListState& s) {
  return s.previewPage && !s.imageFilePath.empty() && s.imageFilePath.back() == *s.previewPage;
}

class Loader {
 public:
  Loader(PageListState& state, PageListLoaderServices& services) : s_(state), services_(services) {}

  void run();

 private:
  std::int32_t count() const { return static_cast<std::int32_t>(s_.imageFilePath.size()); }
  // The end of the entries the cap counts: the preview-only page, when it is last, is not one.
  std::int32_t listedEnd() const { return count() - (endsWithPreviewPage(s_) ? 1 : 0); }
  // Drops the counted new entries (iNextImage to listedEnd()); the preview page stays.
  void dropListedNewPaths();
  // Ends the call: the alert, and the entry at j and every later one dropped.
  void failure(const char* event, bool logCount);
  // The steps of one page; false when the failure routine ended the call.
  // `decodeFailure` and `logCount` are the failure routine's for a page that cannot be decoded.
  bool pageSteps(const fb::image::ImageSource& source, const std::string& path,
                 const std::string& baseName, std::int64_t pageCount, std::int64_t k,
                 const char* decodeFailure, bool logCount);
  // One path at j; false when the call has ended.
  bool loadPath();

  PageListState& s_;
  PageListLoaderServices& services_;
  std::int32_t j_ = 0;
};

// The page count is corrected before the list is cut, because listedEnd() reads the list. With j_
// at 3 and five entries, none of them the preview page, the count falls by 2 and three entries
// remain. Records already made for earlier pages stay.
void Loader::failure(const char* event, bool logCount) {
  services_.showNoDisplayImageMessage();
  s_.iNextImage = j_;
  if (s_.gHighResolutionPage != 0) s_.gHighResolutionPageCount -= std::max(0, listedEnd() - j_);
  cutBackTo(s_.imageFilePath, j_);
  fblog::event(kOperation, event);
  if (logCount) fblog::intValue("[imageFilePath count]", count());
}

bool Loader::pageSteps(const fb::image::ImageSource& source, const std::string& path,
                       const std::string& baseName, std::int64_t pageCount, std::int64_t k,
                       const char* decodeFailure, bool logCount) {
  std::shared_ptr<const fb::image::Image> image = recordImage(source, static_cast<std::size_t>(k));
  if (!image) {
    failure(decodeFailure, logCount);
    return false;
  }

  const std::uint64_t freeMem = services_.freeMemory();
  fblog::intValueStatus(kOperation, "get_free_memory", static_cast<std::int64_t>(freeMem));
  if (static_cast<double>(freeMem) < kFreeMemoryWarningBytes)
    fblog::event(kOperation, "freeMem < 50M");

  s_.cellInfos.push_back(std::make_shared<CellInfo>("", pageCaption(baseName, pageCount, k),
                                                    std::move(image), path,
                                                    static_cast<std::int32_t>(k)));
  ++j_;
  return true;
}

bool Loader::loadPath() {
  const std::string path = s_.imageFilePath[j_];
  const std::string baseName = baseNameOf(path);
  if (!fb::fm::fileExists(path)) {
    fblog::event(kOperation, "file not Exist");
    s_.imageFilePath.erase(s_.imageFilePath.begin() + j_);
    return true;
  }

  switch (kindOf(path)) {
    case PageFileKind::Pdf: {
      std::vector<std::uint8_t> bytes;
      if (!readFile(path, bytes)) {
        failure("initWithContentsOfFile 1", false);
        return false;
      }
      std::unique_ptr<fb::image::ImageSource> pdf =
          fb::image::ImageSource::openData(std::move(bytes));
      if (!pdf || pdf->format() != fb::image::Format::PDF) {
        failure("imageRepWithData 1", false);
        return false;
      }
      const std::size_t pages = pdf->count();
      if (pages == 0) {
        failure("no page in file", false);
        return false;
      }
      for (std::size_t k = 0; k < pages; ++k) {
        if (!pageSteps(*pdf, path, baseName, static_cast<std::int64_t>(pages),
                       static_cast<std::int64_t>(k), "addRepresentation", false))
          return false;
      }
      return true;
    }
    case PageFileKind::MultiImage: {
      std::unique_ptr<fb::image::ImageSource> source = fb::image::ImageSource::open(path);
      const std::size_t pages = source ? source->count() : 0;
      if (pages == 0) {
        failure("no page in file", false);
        return false;
      }
      for (std::size_t k = 0; k < pages; ++k) {
        if (!pageSteps(*source, path, baseName, static_cast<std::int64_t>(pages),
                       static_cast<std::int64_t>(k), "initWithContentsOfFile continue", false))
          return false;
      }
      return true;
    }
    case PageFileKind::Single: {
      fblog::event(kOperation, "initWithContentsOfFile");
      std::unique_ptr<fb::image::ImageSource> source = fb::image::ImageSource::open(path);
      if (!source || source->count() == 0) {
        failure("initWithContentsOfFile continue", true);
        return false;
      }
      return pageSteps(*source, path, baseName, 1, 0, "initWithContentsOfFile continue", true);
    }
  }
  return true;
}

// With iNextImage 4 and seven entries, the last being the preview page, listedEnd() is 6: entries
// 4 and 5 go and the preview page moves to index 4.
void Loader::dropListedNewPaths() {
  const std::int32_t end = listedEnd();
  if (end <= s_.iNextImage) return;
  s_.imageFilePath.erase(s_.imageFilePath.begin() + s_.iNextImage, s_.imageFilePath.begin() + end);
}

void Loader::run() {
  fblog::entry(kOperation);
  // A list that lost loaded entries from its end has no new ones to count.
  const std::int32_t newPaths = std::max(0, listedEnd() - s_.iNextImage);
  if (s_.gHighResolutionPage != 0) s_.gHighResolutionPageCount += newPaths;
  // The limit applies to the whole batch, not just the excess. With 45 pages counted and 6 new
  // ones, 51 exceeds 50, so all six are dropped and the count returns to 45. An alert state of 1
  // drops the batch whatever the count, without the alert.
  const bool dropSilently = s_.gNoDisplayAlertState == 1 && s_.gHighResolutionPage == 1;
  const bool overLimit =
      s_.gHighResolutionPage == 1 && s_.gHighResolutionPageCount > kHighResolutionPageLimit;
  if (dropSilently || overLimit) {
    if (!dropSilently) services_.showNoDisplayImageMessage();
    s_.gHighResolutionPageCount -= newPaths;
    dropListedNewPaths();
    // Only a new preview page is left to load.
    if (count() <= s_.iNextImage) {
      fblog::exit(kOperation);
      return;
    }
  }

  fb::consolef("Start Time is %s", fb::clock::currentTimeOfDay().c_str());
  j_ = s_.iNextImage;
  try {
    while (j_ < count()) {
      // failure() has set iNextImage to the cut position, so the assignment after the loop must be
      // skipped.
      if (!loadPath()) return;
    }
  } catch (...) {
    services_.showMemoryNotEnoughMessage();
    reportException(std::current_exception());
  }
  // This is also reached after an exception, so paths left unloaded by it are not tried again on
  // the next call.
  s_.iNextImage = count();
  fblog::exit(kOperation);
  fb::consolef("End Time is %s", fb::clock::currentTimeOfDay().c_str());
}

}  // namespace

// A base name "scan" with three pages gives "scan(2)" for k = 1; with one page it stays "scan".
std::string pageCaption(const std::string& baseName, std::int64_t pageCount, std::int64_t k) {
  if (pageCount == 1) return baseName;
  return baseName + "(" + std::to_string(k + 1) + ")";
}

void loadNewPages(PageListState& state, PageListLoaderServices& services) {
  Loader(state, services).run();
}

bool previewPageListed(const std::vector<std::string>& imageFilePath,
                       const std::vector<std::shared_ptr<CellInfo>>& cellInfos,
                       const std::string& previewPage) {
  // The emptiness tests come first because back() on an empty vector is undefined. A preview path
  // whose record has not been made yet gives false.
  return !imageFilePath.empty() && imageFilePath.back() == previewPage && !cellInfos.empty() &&
         cellInfos.back()->imageFullPath() == previewPage;
}

void dropPreviewPage(PageListState& state) {
  if (!state.previewPage) return;
  // The two lists are checked separately, since the path may be listed before it has a record.
  if (endsWithPreviewPage(state)) state.imageFilePath.pop_back();
  // The preview page is a single page: one record at most, the last one.
  if (!state.cellInfos.empty() && state.cellInfos.back()->imageFullPath() == *state.previewPage)
    state.cellInfos.pop_back();
  // If five entries were all loaded, removing the last lowers iNextImage from 5 to 4, so the next
  // path added at index 4 counts as new. If the preview page was not loaded yet, iNextImage is
  // already low enough and stays.
  const auto size = static_cast<std::int32_t>(state.imageFilePath.size());
  if (state.iNextImage > size) state.iNextImage = size;
}
