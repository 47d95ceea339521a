// PDF pages through the PDF engine (poppler-cpp, PdfReaderEngine.h), rendered at 72 dpi over
// white: the page's size in points is its size in pixels. A PDF that poppler rejects, or that is
// locked, fails at open, as does every PDF when the engine's module cannot be loaded.

#include "platform/image/pdf/PdfCodec.h"

#include <climits>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/foundation/ProgramModule.h"
#include "platform/image/CodecSupport.h"
#include "platform/image/jpeg/JpegCodec.h"
#include "platform/image/pdf/PdfReaderEngine.h"

// Filled in where the engine is linked into the executable (tests); null in the programs and
// the data sources.
extern "C" const fb::image::pdf::PdfReaderEngine* fb_pdf_reader_engine() __attribute__((weak));

namespace fb::image::pdf {

const PdfReaderEngine* pdfReaderEngine() {
  static const PdfReaderEngine* const engine =
      programEngine(fb_pdf_reader_engine, "PdfEngine", "fb_pdf_reader_engine");
  return engine;
}

using namespace detail;
namespace {

std::unique_ptr<Bitmap> greyToRgb(const Bitmap& grey) {
  std::unique_ptr<Bitmap> rgb = Bitmap::createPacked(grey.pixelsWide(), grey.pixelsHigh(), 24);
  if (!rgb) return nullptr;
  for (std::int64_t y = 0; y < grey.pixelsHigh(); ++y) {
    const std::uint8_t* from = grey.row(y);
    std::uint8_t* to = rgb->row(y);
    for (std::int64_t x = 0; x < grey.pixelsWide(); ++x)
      to[3 * x] = to[3 * x + 1] = to[3 * x + 2] = from[x];
  }
  return rgb;
}

// The bitmap a page renders into, allocated once the page is found and its size allowed.
class BitmapTarget final : public RenderTarget {
 public:
  BitmapTarget(const ImageProperties& props, std::string* error) : props_(props), error_(error) {}

  bool begin() override {
    return checkPageSize(props_.pixelWidth, props_.pixelHeight, 32, "PDF", error_);
  }
  std::uint8_t* rows(int width, int height, std::int64_t* bytesPerRow) override {
    bitmap_ = allocatePage(width, height, 24, "PDF", error_);
    if (!bitmap_) return nullptr;
    *bytesPerRow = bitmap_->bytesPerRow();
    return bitmap_->bitmapData();
  }
  std::unique_ptr<Bitmap> take() { return std::move(bitmap_); }

 private:
  const ImageProperties& props_;
  std::string* error_;
  std::unique_ptr<Bitmap> bitmap_;
};

class PdfSource final : public SourceBase {
 public:
  PdfSource(std::vector<std::uint8_t> bytes, std::unique_ptr<EngineDocument> doc,
            std::vector<ImageProperties> pages)
      : SourceBase(Format::PDF, std::move(bytes)), doc_(std::move(doc)), pages_(std::move(pages)) {}

  std::size_t count() const override { return pages_.size(); }

  std::optional<ImageProperties> propertiesAt(std::size_t index) const override {
    if (index >= pages_.size()) return std::nullopt;
    return pages_[index];
  }

  // A page that is one JPEG image over the whole page: that JPEG at reduced scale (the image
  // as poppler would draw it, before its downscale to the page's size at 72 dpi).
  ReducedPage reducedPageAt(std::size_t index, std::int64_t minWidth, std::int64_t minHeight,
                            std::string* error) const override {
    std::optional<std::vector<std::uint8_t>> jpeg;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (index < pages_.size()) jpeg = doc_->pageJpeg(index);
    }
    if (jpeg) {
      if (std::unique_ptr<ImageSource> image = jpeg::open(std::move(*jpeg), nullptr)) {
        ReducedPage page = image->reducedPageAt(0, minWidth, minHeight, nullptr);
        // Rendered pages are RGB, a grey image's too.
        if (page.bitmap && page.bitmap->bitsPerPixel() == 8) page.bitmap = greyToRgb(*page.bitmap);
        if (page.bitmap) return page;
      }
    }
    return ImageSource::reducedPageAt(index, minWidth, minHeight, error);
  }

  std::unique_ptr<Bitmap> bitmapAt(std::size_t index, std::string* error) const override {
    if (index >= pages_.size()) {
      fail(error, "PDF: the document has " + std::to_string(pages_.size()) + " pages, not " +
                      std::to_string(index + 1));
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);  // poppler's objects are not shared safely
    BitmapTarget target(pages_[index], error);
    switch (doc_->render(index, target)) {
      case Rendered::kDone:
        return target.take();
      case Rendered::kNoPage:
        fail(error, "PDF: page " + std::to_string(index + 1) + " cannot be read");
        return nullptr;
      case Rendered::kNotRendered:
        fail(error, "PDF: page " + std::to_string(index + 1) + " cannot be rendered");
        return nullptr;
      case Rendered::kNoMemory:
        fail(error, "PDF: not enough memory");
        return nullptr;
      case Rendered::kEnded:
        break;  // the target said why
    }
    return nullptr;
  }

 private:
  std::unique_ptr<EngineDocument> doc_;
  std::vector<ImageProperties> pages_;
  mutable std::mutex mutex_;
};

}  // namespace

bool sniff(const std::uint8_t* bytes, std::size_t length) {
  return startsWith(bytes, length, "%PDF-");
}

std::unique_ptr<ImageSource> open(std::vector<std::uint8_t> bytes, std::string* error) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    fail(error, "PDF: the document is too large");
    return nullptr;
  }
  const PdfReaderEngine* engine = pdfReaderEngine();
  if (!engine) {
    fail(error, "PDF: the PDF engine (the program's PdfEngine module) is not loaded");
    return nullptr;
  }
  // The engine reads the bytes in place; the source keeps them (a vector's buffer does not move
  // when the vector itself is moved).
  std::unique_ptr<EngineDocument> doc;
  switch (engine->open(bytes.data(), bytes.size(), &doc)) {
    case Opened::kOpen:
      break;
    case Opened::kUnreadable:
      fail(error, "PDF: the document cannot be read");
      return nullptr;
    case Opened::kLocked:
      fail(error, "PDF: the document is locked by a password");
      return nullptr;
  }
  // A document without pages is still a document: it opens with a count of 0.
  const std::size_t n = doc->pageCount();
  std::vector<ImageProperties> pages;
  for (std::size_t i = 0; i < n; ++i) {
    ImageProperties props;
    if (auto size = doc->pixelSize(i)) std::tie(props.pixelWidth, props.pixelHeight) = *size;
    props.bitsPerPixel = 24;
    pages.push_back(props);
  }
  return std::make_unique<PdfSource>(std::move(bytes), std::move(doc), std::move(pages));
}

}  // namespace fb::image::pdf
