#include "ui/PageListLoader.h"

#include <algorithm>

#include "log/Log.h"
#include "output/ExceptionReport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileRead.h"
#include "platform/image/ImageSource.h"
#include "ui/PagePath.h"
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

// A page as the platform's image object: its size in points from the file's resolution.
fb::image::Image asImage(std::shared_ptr<fb::image::Bitmap> bitmap,
                         const std::optional<fb::image::ImageProperties>& props) {
  fb::image::Image image;
  const double dpiX = props && props->dpiWidth && *props->dpiWidth > 0 ? *props->dpiWidth : 72;
  const double dpiY = props && props->dpiHeight && *props->dpiHeight > 0 ? *props->dpiHeight : 72;
  image.widthPoints = static_cast<double>(bitmap->pixelsWide()) * 72 / dpiX;
  image.heightPoints = static_cast<double>(bitmap->pixelsHigh()) * 72 / dpiY;
  image.bitmap = std::move(bitmap);
  return image;
}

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
  bool pageSteps(const fb::image::Image& page, const std::string& path, const std::string& baseName,
                 std::int64_t pageCount, std::int64_t k);
  // One path at j; false when the call has ended.
  bool loadPath();

  PageListState& s_;
  PageListLoaderServices& services_;
  std::int32_t j_ = 0;
};

void Loader::failure(const char* event, bool logCount) {
  services_.showNoDisplayImageMessage();
  s_.iNextImage = j_;
  if (s_.gHighResolutionPage != 0) s_.gHighResolutionPageCount -= std::max(0, listedEnd() - j_);
  cutBackTo(s_.imageFilePath, j_);
  fblog::event(kOperation, event);
  if (logCount) fblog::intValue("[imageFilePath count]", count());
}

bool Loader::pageSteps(const fb::image::Image& page, const std::string& path,
                       const std::string& baseName, std::int64_t pageCount, std::int64_t k) {
  if (services_.convertToThumbnailFile(page) < 0) {
    failure("saveAsJpegWithName_transfer failed", false);
    return false;
  }
  std::shared_ptr<fb::image::Bitmap> decoded;
  std::optional<fb::image::ImageProperties> props;
  if (auto source = fb::image::ImageSource::open(services_.thumbnailFile())) {
    decoded = source->bitmapAt(0);
    props = source->propertiesAt(0);
  }
  if (!decoded) {
    failure("initWithContentsOfFile continue", false);
    return false;
  }
  fb::image::Image converted = asImage(decoded, props);
  // The record keeps the page only as large as a thumbnail box draws it.
  converted.bitmap = reduceForRecord(std::move(converted.bitmap));

  const std::uint64_t freeMem = services_.freeMemory();
  fblog::intValueStatus(kOperation, "get_free_memory", static_cast<std::int64_t>(freeMem));
  if (static_cast<double>(freeMem) < kFreeMemoryWarningBytes)
    fblog::event(kOperation, "freeMem < 50M");

  s_.cellInfos.push_back(
      std::make_shared<CellInfo>("", pageCaption(baseName, pageCount, k),
                                 std::make_shared<const fb::image::Image>(std::move(converted)),
                                 path, static_cast<std::int32_t>(k)));

  // The thumbnail file is a scratch file: removed through the scratch folder's descriptor.
  fb::fm::removeItem(services_.thumbnailFile());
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
        std::shared_ptr<fb::image::Bitmap> bitmap = pdf->bitmapAt(k);
        if (!bitmap) {
          failure("addRepresentation", false);
          return false;
        }
        if (!pageSteps(asImage(std::move(bitmap), std::nullopt), path, baseName,
                       static_cast<std::int64_t>(pages), static_cast<std::int64_t>(k)))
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
        std::shared_ptr<fb::image::Bitmap> bitmap = source->bitmapAt(k);
        if (!bitmap) {
          failure("initWithContentsOfFile continue", false);
          return false;
        }
        if (!pageSteps(asImage(std::move(bitmap), source->propertiesAt(k)), path, baseName,
                       static_cast<std::int64_t>(pages), static_cast<std::int64_t>(k)))
          return false;
      }
      return true;
    }
    case PageFileKind::Single: {
      fblog::event(kOperation, "initWithContentsOfFile");
      std::unique_ptr<fb::image::ImageSource> source = fb::image::ImageSource::open(path);
      std::shared_ptr<fb::image::Bitmap> bitmap;
      if (source && source->count() > 0) bitmap = source->bitmapAt(0);
      if (!bitmap) {
        failure("initWithContentsOfFile continue", true);
        return false;
      }
      return pageSteps(asImage(std::move(bitmap), source->propertiesAt(0)), path, baseName, 1, 0);
    }
  }
  return true;
}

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
      if (!loadPath()) return;
    }
  } catch (...) {
    services_.showMemoryNotEnoughMessage();
    reportException(std::current_exception());
  }
  s_.iNextImage = count();
  fblog::exit(kOperation);
  fb::consolef("End Time is %s", fb::clock::currentTimeOfDay().c_str());
}

}  // namespace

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
  return !imageFilePath.empty() && imageFilePath.back() == previewPage && !cellInfos.empty() &&
         cellInfos.back()->imageFullPath() == previewPage;
}

void dropPreviewPage(PageListState& state) {
  if (!state.previewPage) return;
  if (endsWithPreviewPage(state)) state.imageFilePath.pop_back();
  // The preview page is a single page: one record at most, the last one.
  if (!state.cellInfos.empty() && state.cellInfos.back()->imageFullPath() == *state.previewPage)
    state.cellInfos.pop_back();
  const auto size = static_cast<std::int32_t>(state.imageFilePath.size());
  if (state.iNextImage > size) state.iNextImage = size;
}
