// PDF pages through poppler-cpp, rendered at 72 dpi over white: the page's size in points is
// its size in pixels. A PDF that poppler rejects, or that is locked, fails at open.

#include "platform/image/pdf/PdfCodec.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/image/CodecSupport.h"
#include "platform/image/jpeg/JpegCodec.h"
#include "platform/image/pdf/PageJpeg.h"

namespace fb::image::pdf {

using namespace detail;
namespace {

void quiet(const std::string&, void*) {}

void quietPoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function(quiet, nullptr); });
}

// The rendered size of a page at 72 dpi: poppler's renderer rounds to the nearest pixel.
std::pair<std::int64_t, std::int64_t> pixelSize(const poppler::page& page) {
  poppler::rectf box = page.page_rect(poppler::crop_box);
  double w = box.width(), h = box.height();
  auto o = page.orientation();
  if (o == poppler::page::landscape || o == poppler::page::seascape) std::swap(w, h);
  return {static_cast<std::int64_t>(std::floor(w + 0.5)),
          static_cast<std::int64_t>(std::floor(h + 0.5))};
}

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

class PdfSource final : public SourceBase {
 public:
  PdfSource(std::vector<std::uint8_t> bytes, std::unique_ptr<poppler::document> doc,
            std::vector<ImageProperties> pages)
      : SourceBase(Format::PDF, std::move(bytes)),
        doc_(std::move(doc)),
        pages_(std::move(pages)),
        jpegs_(bytes_) {}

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
      if (index < pages_.size()) jpeg = jpegs_.at(index);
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
    try {
      std::lock_guard<std::mutex> lock(mutex_);  // poppler's objects are not shared safely
      return render(index, error);
    } catch (const std::bad_alloc&) {
      fail(error, "PDF: not enough memory");
      return nullptr;
    }
  }

 private:
  std::unique_ptr<Bitmap> render(std::size_t index, std::string* error) const {
    std::unique_ptr<poppler::page> page(doc_->create_page(static_cast<int>(index)));
    if (!page) {
      fail(error, "PDF: page " + std::to_string(index + 1) + " cannot be read");
      return nullptr;
    }
    const ImageProperties& props = pages_[index];
    if (!checkPageSize(props.pixelWidth, props.pixelHeight, 32, "PDF", error)) return nullptr;
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_rgb24);
    poppler::image img = renderer.render_page(page.get(), 72.0, 72.0);
    if (!img.is_valid() || img.width() <= 0 || img.height() <= 0) {
      fail(error, "PDF: page " + std::to_string(index + 1) + " cannot be rendered");
      return nullptr;
    }
    auto bmp = allocatePage(img.width(), img.height(), 24, "PDF", error);
    if (!bmp) return nullptr;
    const char* data = img.const_data();
    for (int y = 0; y < img.height(); ++y)
      std::memcpy(bmp->row(y), data + static_cast<std::int64_t>(y) * img.bytes_per_row(),
                  static_cast<std::size_t>(img.width()) * 3);
    return bmp;
  }

  std::unique_ptr<poppler::document> doc_;
  std::vector<ImageProperties> pages_;
  mutable PageJpegs jpegs_;
  mutable std::mutex mutex_;
};

}  // namespace

bool sniff(const std::uint8_t* bytes, std::size_t length) {
  return startsWith(bytes, length, "%PDF-");
}

std::unique_ptr<ImageSource> open(std::vector<std::uint8_t> bytes, std::string* error) {
  quietPoppler();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    fail(error, "PDF: the document is too large");
    return nullptr;
  }
  // poppler reads the bytes in place; the source keeps them (a vector's buffer does not move
  // when the vector itself is moved).
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(
      reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
  if (!doc) {
    fail(error, "PDF: the document cannot be read");
    return nullptr;
  }
  if (doc->is_locked()) {
    fail(error, "PDF: the document is locked by a password");
    return nullptr;
  }
  // A document without pages is still a document: it opens with a count of 0.
  const int n = std::max(doc->pages(), 0);
  std::vector<ImageProperties> pages;
  for (int i = 0; i < n; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    ImageProperties props;
    if (page) std::tie(props.pixelWidth, props.pixelHeight) = pixelSize(*page);
    props.bitsPerPixel = 24;
    pages.push_back(props);
  }
  return std::make_unique<PdfSource>(std::move(bytes), std::move(doc), std::move(pages));
}

}  // namespace fb::image::pdf
