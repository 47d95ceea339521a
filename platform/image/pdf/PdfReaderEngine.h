#pragma once
// What the PDF decoder asks of poppler (and of qpdf, for a page's own JPEG), behind one
// interface. The engine lives in the program module PdfEngine
// (platform/foundation/ProgramModule.h), loaded with the first PDF opened, so that starting a
// program or a data source maps neither library; tests link it in. The decoder (PdfDecoder.cpp)
// keeps the bytes, the pages' properties, the bitmaps and every message.
//
// Contract: a document reads the bytes it was opened on in place, and they outlive it; a
// document is used by one thread at a time. No exception leaves the engine but std::bad_alloc
// from open(), as it leaves poppler; render() reports a lack of memory as kNoMemory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fb::image::pdf {

// Where a rendered page's pixels go: rows of 24-bit RGB.
class RenderTarget {
 public:
  // Asked once the page is found, before it is rendered: false ends the render there.
  virtual bool begin() = 0;
  // The first of `height` rows of `width` pixels, `*bytesPerRow` apart; nullptr ends the
  // render there.
  virtual std::uint8_t* rows(int width, int height, std::int64_t* bytesPerRow) = 0;

 protected:
  ~RenderTarget() = default;
};

enum class Rendered {
  kDone,
  kNoPage,       // the page cannot be read
  kNotRendered,  // the renderer gave no image
  kEnded,        // the target said no
  kNoMemory,
};

class EngineDocument {
 public:
  virtual ~EngineDocument() = default;

  virtual std::size_t pageCount() const = 0;
  // The size in pixels a page renders to at 72 dpi (the renderer rounds to the nearest pixel),
  // or nullopt when the page cannot be read.
  virtual std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(
      std::size_t index) const = 0;
  // The page at 72 dpi over white, anti-aliased.
  virtual Rendered render(std::size_t index, RenderTarget& target) = 0;
  // The page's JPEG file when the page is nothing but that image (PageJpeg.h), else nullopt.
  virtual std::optional<std::vector<std::uint8_t>> pageJpeg(std::size_t index) = 0;
};

enum class Opened { kOpen, kUnreadable, kLocked };

class PdfReaderEngine {
 public:
  // `*document` is set when the result is kOpen.
  virtual Opened open(const std::uint8_t* bytes, std::size_t length,
                      std::unique_ptr<EngineDocument>* document) const = 0;

 protected:
  ~PdfReaderEngine() = default;
};

// The engine, linked in or from the module; nullptr when the module cannot be loaded.
const PdfReaderEngine* pdfReaderEngine();

}  // namespace fb::image::pdf

// The module's entry: the engine, made once.
extern "C" const fb::image::pdf::PdfReaderEngine* fb_pdf_reader_engine();
