/*
 * Merges the page files of one folder into a single LZW TIFF. Two loops, one in mergeDecodedPages
 * and one in mergeTiffImageExTo, decode the first image of each entry in sortArray order, gather
 * the results in a DecodedPages and pass it to writeMerged, which encodes and writes. Exceptions
 * raised on the way end in the loop's own catch block as -1. The public functions without an
 * output path pass an empty one, which writeMerged turns into the scratch path.
 */
#include "output/TiffAssembly.h"

#include <exception>
#include <memory>
#include <vector>

#include "log/Log.h"
#include "output/ExceptionReport.h"
#include "output/FileWrite.h"
#include "output/FolderEntries.h"
#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"

namespace {

// The bitmaps own the pixels and the pages only point at them, so both must live until encode
// returns. Growth of the vector moves the unique_ptrs, not the bitmaps, so the stored pointers
// stay valid.
struct DecodedPages {
  std::vector<std::unique_ptr<fb::image::Bitmap>> bitmaps;
  std::vector<fb::image::EncodePage> pages;
};

// -2 only for a disk short of space: nothing decoded, or a folder that cannot be written, is
// -1 (no file produced), never a call to free space.
int writeMerged(OutputServices& services, const DecodedPages& decoded, const std::string& outFile) {
  if (decoded.pages.empty()) return -1;  // pages there, none decoded
  std::string error;
  auto bytes = fb::image::encode(fb::image::Format::TIFF, decoded.pages,
                                 {.compression = fb::image::TiffCompression::LZW}, &error);
  // Thrown rather than returned, so that an encoder failure reaches the caller's catch block with
  // its alert and exception report; the result is still -1.
  if (!bytes) throw ImageEncodingError(error);
  // The scratch path is asked for here, where an exception it raises is caught.
  const std::string& out = outFile.empty() ? services.paths().tmpImageTif() : outFile;
  return writerResult(writeOutputFile(&services, out, bytes->data(), bytes->size()));
}

// The resolution that matches the whole number of points, slightly off 300 when the division drops
// a fraction: 2480 pixels give 595 points, hence about 300.1 dpi. Fewer than 5 pixels give 0
// points, and the plain 300 then avoids a division by zero.
double dpiAt300(std::int64_t pixels) {
  std::int64_t points = pointsAt300Dpi(pixels);
  return points > 0 ? static_cast<double>(pixels) * 72.0 / static_cast<double>(points) : 300.0;
}

}  // namespace

std::int64_t pointsAt300Dpi(std::int64_t pixels) {
  // Multiplied first, since 72 / 300 alone is 0 in integers; 2550 pixels give 612.
  return pixels * 72 / 300;
}

namespace {

enum class MergeResolution { At300Dpi, OwnResolution };

int mergeDecodedPages(OutputServices& services, const std::string& folder,
                      MergeResolution resolution, const std::string& outFile) {
  constexpr const char* operation = "mergeTiffImage";
  fblog::entry(operation);
  int result;
  try {
    DecodedPages decoded;
    // Counts entries whether or not they decode: no entries at all gives 1, while entries without
    // one decoded page reach writeMerged and give -1.
    int attempts = 0;
    for (const std::string& name : sortArray(folderEntryNames(folder))) {
      ++attempts;
      fblog::event(operation, "imageRepWithContentsOfFile In");
      auto source = fb::image::ImageSource::open(entryPath(folder, name));
      // A file with several images contributes only its first.
      auto bitmap = source && source->count() > 0 ? source->bitmapAt(0) : nullptr;
      fblog::event(operation, "imageRepWithContentsOfFile Out");
      if (!bitmap) {
        fblog::event(operation, "imageRepWithContentsOfFile continue");
        continue;
      }
      if (resolution == MergeResolution::OwnResolution) {
        auto properties = source->propertiesAt(0);
        // A direction with no stated resolution counts as 72 dpi, independently of the other one.
        decoded.pages.push_back({bitmap.get(),
                                 properties ? properties->dpiWidth.value_or(72) : 72.0,
                                 properties ? properties->dpiHeight.value_or(72) : 72.0,
                                 {},
                                 {}});
      } else {
        decoded.pages.push_back(
            {bitmap.get(), dpiAt300(bitmap->pixelsWide()), dpiAt300(bitmap->pixelsHigh()), {}, {}});
      }
      // Moved last, because the page entry above takes its pointer from `bitmap`, which is null
      // after the move.
      decoded.bitmaps.push_back(std::move(bitmap));
    }
    result = attempts == 0 ? 1 : writeMerged(services, decoded, outFile);
  } catch (...) {
    services.showMemoryNotEnoughMessage();
    reportException(std::current_exception());
    fblog::event(operation, "--Crash--");
    result = -1;
  }
  fblog::intValueStatus(operation, "result", result);
  fblog::exit(operation);
  return result;
}

}  // namespace

int mergeTiffImage(OutputServices& services, const std::string& folder) {
  return mergeTiffImageTo(services, folder, "");
}

int mergeTiffImageTo(OutputServices& services, const std::string& folder,
                     const std::string& outFile) {
  return mergeDecodedPages(services, folder, MergeResolution::At300Dpi, outFile);
}

int mergeTiffImageAtOwnResolution(OutputServices& services, const std::string& folder) {
  return mergeTiffImageAtOwnResolutionTo(services, folder, "");
}

int mergeTiffImageAtOwnResolutionTo(OutputServices& services, const std::string& folder,
                                    const std::string& outFile) {
  return mergeDecodedPages(services, folder, MergeResolution::OwnResolution, outFile);
}

int mergeTiffImageEx(OutputServices& services, const std::string& folder) {
  return mergeTiffImageExTo(services, folder, "");
}

// Differs from mergeDecodedPages in three ways: make and model travel with the page, an entry
// whose properties cannot be read is skipped even if its bitmap might decode, and an empty folder
// is a failure.
int mergeTiffImageExTo(OutputServices& services, const std::string& folder,
                       const std::string& outFile) {
  constexpr const char* operation = "mergeTiffImageEx";
  fblog::entry(operation);
  int result;
  try {
    DecodedPages decoded;
    int counted = 0;
    for (const std::string& name : sortArray(folderEntryNames(folder))) {
      ++counted;
      auto source = fb::image::ImageSource::open(entryPath(folder, name));
      auto properties = source && source->count() > 0 ? source->propertiesAt(0) : std::nullopt;
      auto bitmap = properties ? source->bitmapAt(0) : nullptr;
      if (!bitmap) {
        fblog::event(operation, "image source continue");
        continue;
      }
      decoded.pages.push_back({bitmap.get(), properties->dpiWidth.value_or(72),
                               properties->dpiHeight.value_or(72), properties->make,
                               properties->model});
      decoded.bitmaps.push_back(std::move(bitmap));
    }
    // -1 here, where mergeDecodedPages gives 1, so a caller cannot take an empty folder for
    // success.
    result = counted == 0 ? -1 : writeMerged(services, decoded, outFile);
  } catch (...) {
    services.showMemoryNotEnoughMessage();
    reportException(std::current_exception());
    result = -1;
  }
  fblog::intValueStatus(operation, "result", result);
  fblog::exit(operation);
  return result;
}
