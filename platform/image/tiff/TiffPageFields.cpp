/*
 * Describes one page to libtiff, tag by tag, in the handle's current directory, before that page's
 * strips are written. The tags are chained so that the first one refused skips the rest and makes
 * the result false. Optional texts and page numbering follow only when the required tags were
 * accepted.
 */
#include "platform/image/tiff/TiffPageFields.h"

#include <algorithm>

#include "platform/image/CodecSupport.h"

namespace fb::image::tiff {

bool setPageFields(TIFF* tif, const PageFields& f, std::size_t index, std::size_t count) {
  bool ok =
      TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.width) &&
      TIFFSetField(tif, TIFFTAG_IMAGELENGTH, f.height) &&
      TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bitsPerSample) &&
      TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, f.samplesPerPixel) &&
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.photometric) &&
      TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
      TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression) &&
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, f.rowsPerStrip) &&
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(detail::sanitizeDpi(f.dpiX))) &&
      TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(detail::sanitizeDpi(f.dpiY)));
  if (ok && !f.make.empty()) ok = TIFFSetField(tif, TIFFTAG_MAKE, f.make.c_str());
  if (ok && !f.model.empty()) ok = TIFFSetField(tif, TIFFTAG_MODEL, f.model.c_str());
  // PAGENUMBER takes two 16-bit values, hence the caps at 65535. The index counts from zero: the
  // second of three pages is stored as 1 and 3.
  if (ok && count > 1)
    ok = TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) &&
         TIFFSetField(tif, TIFFTAG_PAGENUMBER,
                      static_cast<std::uint16_t>(std::min<std::size_t>(index, 65535)),
                      static_cast<std::uint16_t>(std::min<std::size_t>(count, 65535)));
  return ok;
}

}  // namespace fb::image::tiff
