// The PDF engine's reader: documents through poppler-cpp, rendered at 72 dpi over white, and
// the pages' own JPEG files through qpdf (PageJpeg.h).
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/image/pdf/PageJpeg.h"
#include "platform/image/pdf/PdfReaderEngine.h"

namespace fb::image::pdf {

namespace {

// Takes poppler's messages and drops them, so a damaged file prints nothing through this hook.
void quiet(const std::string&, void*) {}

// The hook is global to poppler, not per document, so it is set once even when several threads
// open documents together.
void quietPoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function(quiet, nullptr); });
}

class PopplerDocument final : public EngineDocument {
 public:
  // Takes over the parsed document but only borrows the bytes, which must stay in place as long as
  // this object lives.
  PopplerDocument(const std::uint8_t* bytes, std::size_t length,
                  std::unique_ptr<poppler::document> doc)
      : doc_(std::move(doc)), jpegs_(bytes, length) {}

  std::size_t pageCount() const override {
    // A count of zero or below becomes 0; cast directly, -1 would turn into a huge page count.
    const int n = doc_->pages();
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }

  std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(std::size_t index) const override {
    std::unique_ptr<poppler::page> page(doc_->create_page(static_cast<int>(index)));
    if (!page) return std::nullopt;
    // The crop box is given unrotated, so a page turned by a quarter has its sides swapped to
    // match what the renderer draws: 595 x 842 becomes 842 x 595.
    poppler::rectf box = page->page_rect(poppler::crop_box);
    double w = box.width(), h = box.height();
    auto o = page->orientation();
    if (o == poppler::page::landscape || o == poppler::page::seascape) std::swap(w, h);
    // Rounds half up: 595.28 gives 595 and 841.89 gives 842.
    return std::pair{static_cast<std::int64_t>(std::floor(w + 0.5)),
                     static_cast<std::int64_t>(std::floor(h + 0.5))};
  }

  // The target is asked twice: begin() before the costly rendering, and rows() once the real size
  // is known. The try block spans both calls, so a std::bad_alloc thrown by the target is also
  // reported as kNoMemory.
  Rendered render(std::size_t index, RenderTarget& target) override {
    try {
      std::unique_ptr<poppler::page> page(doc_->create_page(static_cast<int>(index)));
      if (!page) return Rendered::kNoPage;
      if (!target.begin()) return Rendered::kEnded;
      poppler::page_renderer renderer;
      renderer.set_render_hints(poppler::page_renderer::antialiasing |
                                poppler::page_renderer::text_antialiasing);
      renderer.set_image_format(poppler::image::format_rgb24);
      poppler::image img = renderer.render_page(page.get(), 72.0, 72.0);
      if (!img.is_valid() || img.width() <= 0 || img.height() <= 0) return Rendered::kNotRendered;
      std::int64_t bytesPerRow = 0;
      std::uint8_t* rows = target.rows(img.width(), img.height(), &bytesPerRow);
      if (!rows) return Rendered::kEnded;
      const char* data = img.const_data();
      // Copied row by row because the two strides may differ; only width * 3 bytes move, so a row
      // 5 pixels wide copies 15 bytes and leaves any padding alone.
      for (int y = 0; y < img.height(); ++y)
        std::memcpy(rows + y * bytesPerRow,
                    data + static_cast<std::int64_t>(y) * img.bytes_per_row(),
                    static_cast<std::size_t>(img.width()) * 3);
      return Rendered::kDone;
    } catch (const std::bad_alloc&) {
      return Rendered::kNoMemory;
    }
  }

  std::optional<std::vector<std::uint8_t>> pageJpeg(std::size_t index) override {
    return jpegs_.at(index);
  }

 private:
  std::unique_ptr<poppler::document> doc_;
  PageJpegs jpegs_;
};

class PopplerReader final : public PdfReaderEngine {
 public:
  Opened open(const std::uint8_t* bytes, std::size_t length,
              std::unique_ptr<EngineDocument>* document) const override {
    // Must come before loading, since parsing can already report errors.
    quietPoppler();
    // poppler takes the length as an int, and a larger value would not survive the cast below.
    if (length > static_cast<std::size_t>(INT_MAX)) return Opened::kUnreadable;
    // poppler reads the bytes in place.
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(
        reinterpret_cast<const char*>(bytes), static_cast<int>(length)));
    if (!doc) return Opened::kUnreadable;
    // No password is passed, so a document that needs one ends here, and `*document` is left
    // untouched.
    if (doc->is_locked()) return Opened::kLocked;
    *document = std::make_unique<PopplerDocument>(bytes, length, std::move(doc));
    return Opened::kOpen;
  }
};

}  // namespace

}  // namespace fb::image::pdf

extern "C" const fb::image::pdf::PdfReaderEngine* fb_pdf_reader_engine() {
  // The reader has no state, so one shared instance serves every caller; it stays owned here and
  // callers must not delete it.
  static const fb::image::pdf::PopplerReader engine{};
  return &engine;
}
