/*
 * Collects image pages in memory and hands them to the qpdf engine only when the file is written.
 * Each insertion checks its input first and adds the page last, so a refused page leaves the list
 * as it was. JPEG bytes are kept as they came, raw pixels are repacked without row padding, and a
 * text layer is attached to a page already inserted. Building a document needs no engine; writing
 * one or reading page sizes does.
 */
#include "platform/pdf/PdfDocument.h"

#include <algorithm>
#include <exception>

#include "platform/pdf/JpegHeader.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfWriterEngine.h"

namespace fb::pdf {

namespace {

void setError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

// NaN fails too, since every comparison with it is false; the upper bound also rules out infinity.
bool validSize(double w, double h) {
  return w > 0 && h > 0 && w < 1e7 && h < 1e7;
}

// Each character is replaced one for one, so only the padding changes the length: "Scan (1)" has 8
// characters and gets 26 blanks to reach 34. Longer texts are not cut.
std::string producerText(std::string text) {
  for (char& c : text)
    if (c == '(' || c == ')' || c == '\\') c = ' ';
  if (text.size() < kMinProducerLength) text.resize(kMinProducerLength, ' ');
  return text;
}

}  // namespace

PdfDocument::PdfDocument(std::string producer) : producer_(producerText(std::move(producer))) {}
PdfDocument::~PdfDocument() = default;

std::size_t PdfDocument::pageCount() const {
  return pages_.size();
}

bool PdfDocument::insertJpegPage(std::size_t index, Bytes jpeg, double widthPoints,
                                 double heightPoints, std::string* error) {
  if (!validSize(widthPoints, heightPoints)) {
    setError(error, "page size is not positive");
    return false;
  }
  auto header = readJpegHeader(jpeg.data(), jpeg.size());
  if (!header || header->bitsPerSample != 8) {
    setError(error, "not a JPEG file with an 8-bit frame of 1, 3 or 4 components");
    return false;
  }
  // A file cut short would show as a page with its lower part missing.
  if (!jpegIsComplete(jpeg.data(), jpeg.size())) {
    setError(error, "the JPEG file is cut short (no end-of-image marker)");
    return false;
  }
  PdfPage page;
  page.dct = true;
  page.width = header->width;
  page.height = header->height;
  page.components = header->components;
  // Makes the engine add a decode array that flips the samples. An Adobe marker on a JPEG of 1 or
  // 3 components has no such effect.
  page.invertedCmyk = header->components == 4 && header->adobeMarker;
  page.widthPoints = widthPoints;
  page.heightPoints = heightPoints;
  // The header and the end marker must be read before this move, which gives the bytes to the
  // page.
  page.data = std::move(jpeg);
  // With 3 pages, index 9 is cut to 3 and appends. Later pages move up and take their text layers
  // along.
  pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(std::min(index, pages_.size())),
                std::move(page));
  return true;
}

bool PdfDocument::insertRawPage(std::size_t index, const RawPixels& pixels, double widthPoints,
                                double heightPoints, std::string* error) {
  if (!validSize(widthPoints, heightPoints)) {
    setError(error, "page size is not positive");
    return false;
  }
  if (!pixels.data || pixels.width <= 0 || pixels.height <= 0 ||
      (pixels.bitsPerPixel != 1 && pixels.bitsPerPixel != 8 && pixels.bitsPerPixel != 24)) {
    setError(error, "unsupported pixel layout");
    return false;
  }
  // Bytes that hold pixels in a row: 10 pixels of 1 bit need 2, so with bytesPerRow at 4 the copy
  // below drops 2 from each row.
  const std::int64_t packed = (pixels.width * pixels.bitsPerPixel + 7) / 8;
  if (pixels.bytesPerRow < packed) {
    setError(error, "rows shorter than their pixels");
    return false;
  }
  PdfPage page;
  page.width = pixels.width;
  page.height = pixels.height;
  page.bitsPerComponent = pixels.bitsPerPixel == 1 ? 1 : 8;
  page.components = pixels.bitsPerPixel == 24 ? 3 : 1;
  page.widthPoints = widthPoints;
  page.heightPoints = heightPoints;
  // Catching std::exception covers both bad_alloc and the length_error resize throws for a size
  // beyond the vector's limit.
  try {
    page.data.resize(static_cast<std::size_t>(packed * pixels.height));
  } catch (const std::exception&) {
    setError(error, "not enough memory for the page");
    return false;
  }
  for (std::int64_t y = 0; y < pixels.height; ++y)
    std::copy_n(pixels.data + y * pixels.bytesPerRow, packed, page.data.data() + y * packed);
  pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(std::min(index, pages_.size())),
                std::move(page));
  return true;
}

// Replaces a layer set earlier. The index is the page's present position, which later insertions
// in front of it change.
bool PdfDocument::setTextLayer(std::size_t index, TextLayer layer) {
  if (index >= pages_.size()) return false;
  pages_[index].text = std::move(layer);
  return true;
}

std::optional<Bytes> PdfDocument::write(std::string* error) const {
  const PdfWriterEngine* engine = pdfWriterEngine(error);
  if (!engine) return std::nullopt;
  return engine->write(pages_, producer_, error);
}

std::optional<std::vector<PageSize>> readPageSizes(const std::string& path, std::string* error) {
  const PdfWriterEngine* engine = pdfWriterEngine(error);
  if (!engine) return std::nullopt;
  return engine->readPageSizes(path, error);
}

}  // namespace fb::pdf
