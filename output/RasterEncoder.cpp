/*
 * Turns one in-memory page bitmap into a finished image file and reports the outcome as a small
 * integer. Both public savers go through runEncoder, which logs the call and turns exceptions into
 * -1, and encodeAndWrite, which encodes, stamps, checks disk space and writes, in that order. The
 * resolution stored in the file is not the requested one but is derived back from a size in whole
 * points.
 */
#include "output/RasterEncoder.h"

#include <cmath>
#include <exception>

#include "log/Log.h"
#include "output/ExceptionReport.h"
#include "output/FileWrite.h"
#include "output/MetadataRewrite.h"

double pointsForResolution(std::int64_t pixels, double resolution) {
  // A zero or negative resolution would give an infinite or negative size; the platform's
  // default of 72 dpi is the only meaningful reading.
  if (!(resolution > 0)) resolution = 72;
  // Rounding to single precision first drops tiny double errors, so a quotient a hair above 612
  // stays 612 instead of becoming 613. For example, 1001 pixels at 300 dpi give 240.24 and so 241
  // points.
  double quotient = static_cast<double>(pixels) * 72.0 / resolution;
  // The negated comparison also returns a NaN unchanged.
  if (!(quotient < 1e30)) return quotient;  // beyond single precision: nothing to round
  return std::ceil(static_cast<double>(static_cast<float>(quotient)));
}

double resolutionForPoints(std::int64_t pixels, double points) {
  // This undoes the conversion above with the rounded size: 1001 pixels over 241 points give about
  // 299.07 dpi, while 1700 pixels over 612 points give exactly 200.
  return points > 0 ? static_cast<double>(pixels) * 72.0 / points : 72.0;
}

std::optional<fb::image::Bytes> encodeForImageType(const fb::image::Bitmap& bitmap,
                                                   unsigned imageType, double dpiX, double dpiY,
                                                   std::string* error) {
  fb::image::Format format;
  switch (imageType) {
    case kImageTypeTIFF:
      format = fb::image::Format::TIFF;
      break;
    case kImageTypeGIF:
      format = fb::image::Format::GIF;
      break;
    case kImageTypeJPEG:
      format = fb::image::Format::JPEG;
      break;
    case kImageTypePNG:
      format = fb::image::Format::PNG;
      break;
    default:
      // `error` may be null here, so it is tested before the message is stored.
      if (error) *error = "image type " + std::to_string(imageType) + " has no encoder";
      return std::nullopt;
  }
  return fb::image::encode(
      format, {.bitmap = &bitmap, .dpiX = dpiX, .dpiY = dpiY},
      {.quality = kJpegQuality, .compression = fb::image::TiffCompression::LZW}, error);
}

namespace {

int encodeAndWrite(OutputServices& services, const fb::image::Image& image, unsigned imageType,
                   const std::string& fileName, const std::string& volumePath, double resolution,
                   double verticalResolution, const std::string* scannerModel) {
  // Failures before the write are thrown rather than returned; runEncoder catches them and reports
  // -1.
  if (!image.bitmap) throw ImageEncodingError("the page has no bitmap");
  const fb::image::Bitmap& bitmap = *image.bitmap;
  const double widthPoints = pointsForResolution(bitmap.pixelsWide(), resolution);
  const double heightPoints = pointsForResolution(bitmap.pixelsHigh(), verticalResolution);
  std::string error;
  auto bytes =
      encodeForImageType(bitmap, imageType, resolutionForPoints(bitmap.pixelsWide(), widthPoints),
                         resolutionForPoints(bitmap.pixelsHigh(), heightPoints), &error);
  if (!bytes) throw ImageEncodingError(error);
  // Stamping comes before the space check and the write, so both work with the final byte count.
  // GIF and PNG ignore the model.
  if (scannerModel && (imageType == kImageTypeJPEG || imageType == kImageTypeTIFF))
    stampMakeModel(services, *bytes, *scannerModel);
  if (services.checkFreeDiskSpace(static_cast<std::int64_t>(bytes->size()), volumePath) == -1)
    return -2;
  return writerResult(writeOutputFile(&services, fileName, bytes->data(), bytes->size()));
}

int runEncoder(OutputServices& services, const char* operation, const fb::image::Image& image,
               unsigned imageType, const std::string& fileName, const std::string& volumePath,
               double resolution, double verticalResolution,
               const std::string* scannerModel = nullptr) {
  fblog::entry(operation);
  int result;
  try {
    result = encodeAndWrite(services, image, imageType, fileName, volumePath, resolution,
                            verticalResolution, scannerModel);
  } catch (...) {
    // Nothing escapes to the caller, and the result and exit log lines below run on this path too.
    reportException(std::current_exception());
    result = -1;
  }
  fblog::intValueStatus(operation, "result", result);
  fblog::exit(operation);
  return result;
}

}  // namespace

int saveAsJpegWithName(OutputServices& services, const fb::image::Image& image, unsigned imageType,
                       const std::string& fileName, const std::string& volumePath, int resolution,
                       int verticalResolution, const std::string* scannerModel) {
  // `imageType` alone picks the format, so this also writes TIFF, GIF or PNG despite its name.
  return runEncoder(services, "saveAsJpegWithName", image, imageType, fileName, volumePath,
                    resolution, verticalResolution > 0 ? verticalResolution : resolution,
                    scannerModel);
}

int saveAsJpegWithName_transfer(OutputServices& services, const fb::image::Image& image,
                                unsigned imageType, const std::string& fileName,
                                const std::string& volumePath) {
  // No model is passed, so these files are never stamped.
  return runEncoder(services, "saveAsJpegWithName_transfer", image, imageType, fileName, volumePath,
                    kTransferResolution, kTransferResolution);
}
