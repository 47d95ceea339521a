#pragma once
// A PDF document of image pages, written with qpdf (through the PDF engine, PdfWriterEngine.h).
//
// Contract:
// - One page per image, in index order; a page's MediaBox is [0 0 width height] in points and
//   the image fills it.
// - JPEG data is embedded as it is (DCTDecode, never decoded or re-encoded): 1 component is
//   DeviceGray, 3 DeviceRGB, 4 DeviceCMYK. Raw pixel pages (1-bit or 8-bit grey, 24-bit RGB)
//   are stored losslessly with FlateDecode.
// - The information dictionary names its producer as an indirect object, "/Producer N 0 R",
//   and object N is written as "N 0 obj" LF "(" text ")". The in-place producer rewrite relies
//   on this layout. The text is at least kMinProducerLength bytes and holds no parenthesis or
//   backslash, so that it is written literally.
// - A text layer adds one shared glyph-less font and, after the image, text in render mode 3.
// - Written without object streams and with a deterministic ID: the same pages give the same
//   bytes. Numbers never follow the user's locale.
// - No exception leaves this interface: failures are false or nullopt with a message (also
//   when the program module that holds qpdf cannot be loaded).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pdf/TextLayer.h"

namespace fb::pdf {

struct PdfPage;

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kMinProducerLength = 34;
inline constexpr char kDefaultProducer[] = "Feeder Bench PDF writer 1.00 / qpdf";

// Raw pixels of one page: rows top-down, `bytesPerRow` apart; bitsPerPixel 1 (0 is black),
// 8 (grey) or 24 (RGB).
struct RawPixels {
  const std::uint8_t* data = nullptr;
  std::int64_t width = 0;
  std::int64_t height = 0;
  int bitsPerPixel = 8;
  std::int64_t bytesPerRow = 0;
};

class PdfDocument {
 public:
  // A producer text shorter than kMinProducerLength is padded with blanks; '(' ')' and '\'
  // become blanks.
  explicit PdfDocument(std::string producer = kDefaultProducer);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Inserts a page at `index` (0 … pageCount(); larger appends). False with a message when the
  // bytes are not a complete JPEG whose frame this writer can describe, or the size is not
  // positive.
  bool insertJpegPage(std::size_t index, Bytes jpeg, double widthPoints, double heightPoints,
                      std::string* error = nullptr);
  bool insertRawPage(std::size_t index, const RawPixels& pixels, double widthPoints,
                     double heightPoints, std::string* error = nullptr);

  // Puts an invisible text layer over the page at `index` (see TextLayer.h); false when there
  // is no such page. A page without one, or with a layer of no words, is written exactly as
  // before: no font, no text operators.
  bool setTextLayer(std::size_t index, TextLayer layer);

  std::size_t pageCount() const;
  const std::string& producer() const { return producer_; }

  // The whole file in memory (callers choose how it reaches the disk).
  std::optional<Bytes> write(std::string* error = nullptr) const;

 private:
  std::vector<PdfPage> pages_;
  std::string producer_;
};

struct PageSize {
  double width = 0;
  double height = 0;
};

// The MediaBox sizes of a PDF's pages, read with qpdf; nullopt with a message when the file
// does not open or parse.
std::optional<std::vector<PageSize>> readPageSizes(const std::string& path,
                                                   std::string* error = nullptr);

}  // namespace fb::pdf
