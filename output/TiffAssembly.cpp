#include "output/TiffAssembly.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "log/Log.h"
#include "output/ExceptionReport.h"
#include "output/FileWrite.h"
#include "output/FolderEntries.h"
#include "output/TiffStreamWriter.h"
#include "output/TiffStripSource.h"
#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"
#include "platform/image/tiff/TiffPageFields.h"

// The merged file is written page by page: each page's compressed strips are copied into it as
// they are in the page's file, so no page is decoded or encoded again, and at no time is more
// than a page or two held. A page file in another form than the program's own TIFF pages (see
// TiffStripSource.h) is decoded and encoded once, alone. The result is the file the encoder
// writes for the same pages: the same directories, tags, strips and page numbers.

std::int64_t pointsAt300Dpi(std::int64_t pixels) {
  // Multiplied first, since 72 / 300 alone is 0 in integers; 2550 pixels give 612.
  return pixels * 72 / 300;
}

namespace {

// The resolution that matches the whole number of points, slightly off 300 when the division drops
// a fraction: 2480 pixels give 595 points, hence about 300.1 dpi. Fewer than 5 pixels give 0
// points, and the plain 300 then avoids a division by zero.
double dpiAt300(std::int64_t pixels) {
  std::int64_t points = pointsAt300Dpi(pixels);
  return points > 0 ? static_cast<double>(pixels) * 72.0 / static_cast<double>(points) : 300.0;
}

enum class MergeResolution { At300Dpi, OwnResolution };

struct MergeRule {
  const char* operation;
  MergeResolution resolution;
  bool makeAndModel;  // the Ex merge: make and model carried over, properties required
};

// One page on its way into the merged file: the file's bytes (or the page encoded afresh) and
// the tags the merge gives it.
struct PreparedPage {
  std::unique_ptr<fb::image::ImageSource> source;
  std::optional<fb::image::Bytes> encoded;
  std::unique_ptr<TiffStripSource> strips;
  double dpiX = 72, dpiY = 72;
  std::string make, model;
};

// The page of `path` as the merge takes it; nullopt when it does not decode.
std::optional<PreparedPage> preparePage(const std::string& path, const MergeRule& rule) {
  PreparedPage page;
  page.source = fb::image::ImageSource::open(path);
  if (!page.source || page.source->count() == 0) return std::nullopt;
  auto properties = page.source->propertiesAt(0);
  if (rule.makeAndModel && !properties) return std::nullopt;
  if (page.source->format() == fb::image::Format::TIFF)
    page.strips = TiffStripSource::open(page.source->bytes());
  std::int64_t width, height;
  if (page.strips) {
    width = page.strips->width();
    height = page.strips->height();
  } else {
    // Decoded and encoded once, as the encoder writes it; the strips come from that file.
    auto bitmap = page.source->bitmapAt(0);
    if (!bitmap) return std::nullopt;
    width = bitmap->pixelsWide();
    height = bitmap->pixelsHigh();
    std::string error;
    page.encoded = fb::image::encode(fb::image::Format::TIFF, {.bitmap = bitmap.get()},
                                     {.compression = fb::image::TiffCompression::LZW}, &error);
    if (!page.encoded) throw ImageEncodingError(error);
    page.strips = TiffStripSource::open(*page.encoded);
    if (!page.strips) throw ImageEncodingError("TIFF: the encoded page cannot be read back");
  }
  if (rule.resolution == MergeResolution::OwnResolution || rule.makeAndModel) {
    page.dpiX = properties ? properties->dpiWidth.value_or(72) : 72.0;
    page.dpiY = properties ? properties->dpiHeight.value_or(72) : 72.0;
  } else {
    page.dpiX = dpiAt300(width);
    page.dpiY = dpiAt300(height);
  }
  if (rule.makeAndModel) {
    page.make = properties->make;
    page.model = properties->model;
  }
  return page;
}

// The page's directory, with the fields the encoder sets, and its strips as they are.
bool writePage(TiffStreamWriter& out, const PreparedPage& page, std::size_t index,
               std::size_t count, std::vector<std::uint8_t>& strip) {
  TIFF* tif = out.tiff();
  const TiffStripSource& s = *page.strips;
  fb::image::tiff::PageFields fields;
  fields.width = s.width();
  fields.height = s.height();
  fields.bitsPerSample = s.bitsPerSample();
  fields.samplesPerPixel = s.samplesPerPixel();
  fields.photometric = s.photometric();
  fields.compression = COMPRESSION_LZW;
  fields.rowsPerStrip = s.rowsPerStrip();
  fields.dpiX = page.dpiX;
  fields.dpiY = page.dpiY;
  fields.make = page.make;
  fields.model = page.model;
  if (!fb::image::tiff::setPageFields(tif, fields, index, count)) return false;
  for (std::uint32_t i = 0; i < s.stripCount(); ++i) {
    if (!s.readStrip(i, strip)) return false;
    if (TIFFWriteRawStrip(tif, i, strip.data(), static_cast<tmsize_t>(strip.size())) < 0)
      return false;
  }
  const std::uint64_t before = out.size();
  return TIFFWriteDirectory(tif) != 0 && out.settle(before);
}

// -2 only for a disk short of space: a folder that cannot be written is -1 (no file produced),
// never a call to free space.
int writeMerged(OutputServices& services, const std::string& folder,
                const std::vector<std::string>& names, const MergeRule& rule,
                const std::string& outFile) {
  if (names.empty()) return -1;  // pages there, none decoded
  // The scratch path is asked for here, where an exception it raises is caught.
  TiffStreamWriter out(&services, outFile.empty() ? services.paths().tmpImageTif() : outFile);
  fb::Status status = out.open();
  if (!status) return writerResult(status);
  std::vector<std::uint8_t> strip;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::optional<PreparedPage> page = preparePage(entryPath(folder, names[i]), rule);
    // A page that went away or changed since it was looked at leaves no half file.
    if (!page) return -1;
    if (!writePage(out, *page, i, names.size(), strip)) {
      if (!out.fileStatus()) return writerResult(out.fileStatus());
      throw ImageEncodingError(
          "TIFF: page " + std::to_string(i + 1) + ": " +
          (out.libraryError().empty() ? "cannot be written" : out.libraryError()));
    }
  }
  return writerResult(out.finish());
}

// The pages that go into the merged file, in sortArray order: every entry that decodes. Only
// one page is looked at at a time; the merge reads each again as it writes it.
std::vector<std::string> mergedEntries(const std::string& folder, const MergeRule& rule,
                                       int& attempts) {
  std::vector<std::string> names;
  for (const std::string& name : sortArray(folderEntryNames(folder))) {
    ++attempts;
    if (!rule.makeAndModel) fblog::event(rule.operation, "imageRepWithContentsOfFile In");
    const bool decodes = preparePage(entryPath(folder, name), rule).has_value();
    if (!rule.makeAndModel) fblog::event(rule.operation, "imageRepWithContentsOfFile Out");
    if (!decodes) {
      fblog::event(rule.operation, rule.makeAndModel ? "image source continue"
                                                     : "imageRepWithContentsOfFile continue");
      continue;
    }
    names.push_back(name);
  }
  return names;
}

int mergePages(OutputServices& services, const std::string& folder, const MergeRule& rule,
               const std::string& outFile) {
  fblog::entry(rule.operation);
  int result;
  try {
    int attempts = 0;
    const std::vector<std::string> names = mergedEntries(folder, rule, attempts);
    if (attempts == 0) {
      result = rule.makeAndModel ? -1 : 1;
    } else {
      result = writeMerged(services, folder, names, rule, outFile);
    }
  } catch (...) {
    services.showMemoryNotEnoughMessage();
    reportException(std::current_exception());
    if (!rule.makeAndModel) fblog::event(rule.operation, "--Crash--");
    result = -1;
  }
  fblog::intValueStatus(rule.operation, "result", result);
  fblog::exit(rule.operation);
  return result;
}

constexpr MergeRule kAt300Dpi{"mergeTiffImage", MergeResolution::At300Dpi, false};
constexpr MergeRule kOwnResolution{"mergeTiffImage", MergeResolution::OwnResolution, false};
constexpr MergeRule kWithMakeAndModel{"mergeTiffImageEx", MergeResolution::OwnResolution, true};

}  // namespace

int mergeTiffImage(OutputServices& services, const std::string& folder) {
  return mergeTiffImageTo(services, folder, "");
}

int mergeTiffImageTo(OutputServices& services, const std::string& folder,
                     const std::string& outFile) {
  return mergePages(services, folder, kAt300Dpi, outFile);
}

int mergeTiffImageAtOwnResolution(OutputServices& services, const std::string& folder) {
  return mergeTiffImageAtOwnResolutionTo(services, folder, "");
}

int mergeTiffImageAtOwnResolutionTo(OutputServices& services, const std::string& folder,
                                    const std::string& outFile) {
  return mergePages(services, folder, kOwnResolution, outFile);
}

int mergeTiffImageEx(OutputServices& services, const std::string& folder) {
  return mergeTiffImageExTo(services, folder, "");
}

int mergeTiffImageExTo(OutputServices& services, const std::string& folder,
                       const std::string& outFile) {
  return mergePages(services, folder, kWithMakeAndModel, outFile);
}
