#pragma once
// The raster encoders: one page image written as TIFF, GIF, JPEG or PNG, tagged with its
// resolution, after a free-space check of the encoded bytes.

#include <cstdint>
#include <optional>
#include <string>

#include "output/OutputServices.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Codec.h"

// The platform's bitmap file types the writers pass.
inline constexpr unsigned kImageTypeTIFF = 0;
inline constexpr unsigned kImageTypeGIF = 2;
inline constexpr unsigned kImageTypeJPEG = 3;
inline constexpr unsigned kImageTypePNG = 4;

// The JPEG compression factor 0.25 as a quality.
inline constexpr int kJpegQuality = 25;
// The display conversion's fixed resolution.
inline constexpr int kTransferResolution = 600;

// A size in points for `pixels` at `resolution` dots per inch: pixels × 72 / resolution in
// double precision, converted to single precision and rounded up. A resolution that is not
// positive counts as 72 (the size is then the pixel count).
double pointsForResolution(std::int64_t pixels, double resolution);

// The resolution an encoder writes for a size in points: pixels × 72 / points.
double resolutionForPoints(std::int64_t pixels, double points);

// The encoded file for an image type; nullopt with a message when the encoder fails or the
// type is not one of the four.
std::optional<fb::image::Bytes> encodeForImageType(const fb::image::Bitmap& bitmap,
                                                   unsigned imageType, double dpiX, double dpiY,
                                                   std::string* error);

// 1 written; -2 not enough free space for the encoded bytes on the volume of `volumePath`, or
// the disk filled up while writing; -1 the encoder failed (console "Exception : …") or the
// file could not be written. A failed write leaves no file at the path.
// `verticalResolution` is the page's own vertical resolution; 0 (or none given) means the same
// as `resolution`, so a 200 × 100 dpi page keeps both in every format that can state both.
// With `scannerModel` a JPEG or TIFF file gets the maker and model in its one write, exactly as
// replaceExifInfo(services, fileName, *scannerModel) would rewrite it afterwards.
int saveAsJpegWithName(OutputServices& services, const fb::image::Image& image, unsigned imageType,
                       const std::string& fileName, const std::string& volumePath, int resolution,
                       int verticalResolution = 0, const std::string* scannerModel = nullptr);

// The display conversion: the same at 600 dpi.
int saveAsJpegWithName_transfer(OutputServices& services, const fb::image::Image& image,
                                unsigned imageType, const std::string& fileName,
                                const std::string& volumePath);
