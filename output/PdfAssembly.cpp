#include "output/PdfAssembly.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "log/Log.h"
#include "output/ExceptionReport.h"
#include "output/FileWrite.h"
#include "output/FolderEntries.h"
#include "output/MetadataRewrite.h"
#include "output/RasterEncoder.h"
#include "platform/foundation/FileWrite.h"
#include "platform/image/ImageSource.h"
#include "platform/pdf/PdfDocument.h"

namespace {

// Adds the image file at `path` as the page at `index`; false when it does not decode.
bool insertImagePage(fb::pdf::PdfDocument& document, std::size_t index, const std::string& path) {
  auto source = fb::image::ImageSource::open(path);
  return source && insertImageSourcePage(document, index, *source);
}

}  // namespace

bool insertImageSourcePage(fb::pdf::PdfDocument& document, std::size_t index,
                           const fb::image::ImageSource& source) {
  if (source.count() == 0) return false;
  auto properties = source.propertiesAt(0);
  if (!properties || properties->pixelWidth <= 0 || properties->pixelHeight <= 0) return false;
  const double width =
      pointsForResolution(properties->pixelWidth, properties->dpiWidth.value_or(72));
  const double height =
      pointsForResolution(properties->pixelHeight, properties->dpiHeight.value_or(72));

  // A JPEG goes in as its own bytes: the pixels are never decoded or encoded again.
  if (source.format() == fb::image::Format::JPEG &&
      document.insertJpegPage(index, source.bytes(), width, height))
    return true;

  auto bitmap = source.bitmapAt(0);
  if (!bitmap) return false;
  fb::pdf::RawPixels pixels{bitmap->bitmapData(), bitmap->pixelsWide(), bitmap->pixelsHigh(),
                            bitmap->bitsPerPixel(), bitmap->bytesPerRow()};
  return document.insertRawPage(index, pixels, width, height);
}

namespace {

// -2 only when the disk is short of space; a folder that cannot be written (read-only, missing,
// a file) is -1, so that the user is not told to free space that is there. Without `services`
// the file replaces whatever is at `path`.
int writeDocument(OutputServices* services, const fb::pdf::PdfDocument& document,
                  const std::string& path, const std::string* scannerModel = nullptr) {
  auto bytes = document.write();
  if (!bytes) return -1;
  if (services && scannerModel) stampPDFProducer(*services, *bytes, *scannerModel);
  return writerResult(writeOutputFile(services, path, bytes->data(), bytes->size()));
}

// The exception rule of both assemblers: treated as lack of memory.
int crashed(OutputServices& services, const char* operation, std::exception_ptr exception) {
  services.showMemoryNotEnoughMessage();
  reportException(exception);
  fblog::event(operation, "--Crash--");
  return -1;
}

void addPages(fb::pdf::PdfDocument& document, const char* operation, const std::string& folder,
              const std::vector<std::string>& names, const TextLayers* layers = nullptr) {
  for (const std::string& name : names) {
    if (!insertImagePage(document, document.pageCount(), entryPath(folder, name))) {
      fblog::event(operation, "initWithContentsOfFile continue");
    } else if (layers) {
      if (auto layer = layers->find(name); layer != layers->end())
        document.setTextLayer(document.pageCount() - 1, layer->second);
    }
  }
}

}  // namespace

int CreatePDF(OutputServices& services, const std::string& folder, const std::string& outFileName,
              const std::string* scannerModel) {
  constexpr const char* operation = "CreatePDF";
  fblog::entry(operation);
  int result;
  try {
    fb::pdf::PdfDocument document;
    addPages(document, operation, folder, folderEntryNames(folder));
    result = document.pageCount() > 0
                 ? writeDocument(&services, document, outFileName, scannerModel)
                 : -1;
  } catch (...) {
    result = crashed(services, operation, std::current_exception());
  }
  fblog::exit(operation);
  return result;
}

int CreateMPDF(OutputServices& services, const std::string& folder) {
  return CreateMPDFTo(services, folder, TextLayers{}, "");
}

int CreateMPDFTo(OutputServices& services, const std::string& folder, const TextLayers& layers,
                 const std::string& outFile) {
  constexpr const char* operation = "CreateMPDF";
  fblog::entry(operation);
  int result = 1;
  try {
    fb::pdf::PdfDocument document;
    const std::vector<std::string> names = sortArray(folderEntryNames(folder));
    addPages(document, operation, folder, names, &layers);
    fblog::intValueStatus(operation, "pageCount", static_cast<std::int64_t>(document.pageCount()));
    if (document.pageCount() > 0) {
      // The scratch path is asked for here, where an exception it raises is caught.
      result = writeDocument(&services, document,
                             outFile.empty() ? services.paths().tmpImagePdf() : outFile);
    } else if (std::any_of(names.begin(), names.end(),
                           [](const std::string& n) { return !n.empty() && n[0] != '.'; })) {
      // Pages were there (a stray hidden file is none), but not one went into the document.
      result = -1;
    }
  } catch (...) {
    result = crashed(services, operation, std::current_exception());
  }
  fblog::exit(operation);
  return result;
}

int CreateSearchablePDF(const std::vector<std::uint8_t>& jpeg, const fb::pdf::TextLayer& layer,
                        const std::string& outFileName) {
  constexpr const char* operation = "CreateSearchablePDF";
  fblog::entry(operation);
  int result = -1;
  try {
    fb::pdf::PdfDocument document;
    auto source = fb::image::ImageSource::openData(jpeg);
    if (source && insertImageSourcePage(document, 0, *source)) {
      document.setTextLayer(0, layer);
      result = writeDocument(nullptr, document, outFileName);
    }
  } catch (...) {
    reportException(std::current_exception());
    fblog::event(operation, "--Crash--");
    result = -1;
  }
  fblog::exit(operation);
  return result;
}
