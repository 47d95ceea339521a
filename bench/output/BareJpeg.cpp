/*
 * Compresses one bitmap to JPEG in memory through libjpeg's scanline calls and returns a copy of
 * the bytes.
 */
#include "BareJpeg.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>

namespace fbbench {

std::vector<std::uint8_t> bareJpeg(const fb::image::Bitmap& page, int quality, int dpi) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  // Starting from a null buffer, jpeg_mem_dest allocates and grows the memory itself, so it is
  // released with free once copied.
  unsigned char* out = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&cinfo, &out, &length);
  cinfo.image_width = static_cast<JDIMENSION>(page.pixelsWide());
  cinfo.image_height = static_cast<JDIMENSION>(page.pixelsHigh());
  const bool rgb = page.bitsPerPixel() == 24;
  cinfo.input_components = rgb ? 3 : 1;
  cinfo.in_color_space = rgb ? JCS_RGB : JCS_GRAYSCALE;
  // Needs in_color_space set beforehand, and resets quality and density, so those two are set
  // after it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.density_unit = 1;
  cinfo.X_density = cinfo.Y_density = static_cast<UINT16>(dpi);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(page.row(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(out, out + length);
  std::free(out);
  return bytes;
}

}  // namespace fbbench
