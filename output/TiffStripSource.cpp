/*
 * Reads the first directory of a TIFF held in memory through libtiff's client callbacks, and hands
 * out its strips still compressed. open() makes the layout tests and returns an object only when
 * they pass, so the getters and readStrip() need no tests of their own beyond the strip index. The
 * callbacks receive the object as their handle and share memory_, a view of the caller's bytes
 * with a read position. Those bytes must therefore stay alive and unchanged as long as the object
 * does.
 */
#include "output/TiffStripSource.h"

#include <algorithm>
#include <cstring>

namespace {

// No single strip of a page the program writes comes near this (its strips are about 256 KiB
// before compression); a directory asking for more is not copied.
constexpr std::uint64_t kMaxStripBytes = std::uint64_t(1) << 30;

// libtiff stores the value through an untyped argument, so T must be exactly the tag's own type:
// 32 bits for the image size, 16 bits for the compression. The compiler cannot notice a mismatch.
template <typename T>
T fieldOr(TIFF* tif, ttag_t tag, T fallback) {
  T value = fallback;
  return TIFFGetField(tif, tag, &value) ? value : fallback;
}

}  // namespace

std::unique_ptr<TiffStripSource> TiffStripSource::open(const std::vector<std::uint8_t>& bytes) {
  // Held from the start, so that each early return below also closes a handle already opened.
  std::unique_ptr<TiffStripSource> s(new TiffStripSource());
  s->memory_.data = bytes.data();
  s->memory_.size = bytes.size();
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  // Handlers set here apply to this handle alone. quiet() returns 1, which tells libtiff that the
  // message is dealt with and keeps it from the global handlers.
  TIFFOpenOptionsSetErrorHandlerExtR(options, &quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, &quiet, nullptr);
  s->tiff_ = TIFFClientOpenExt("page", "r", s.get(), &readProc, &writeProc, &seekProc, &closeProc,
                               &sizeProc, &mapProc, &unmapProc, options);
  TIFFOpenOptionsFree(options);
  TIFF* tif = s->tiff_;
  if (!tif || TIFFIsTiled(tif)) return nullptr;

  // A missing size reads as 0 and is refused below.
  s->width_ = fieldOr<std::uint32_t>(tif, TIFFTAG_IMAGEWIDTH, 0);
  s->height_ = fieldOr<std::uint32_t>(tif, TIFFTAG_IMAGELENGTH, 0);
  std::uint16_t bps = 1, spp = 1, planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  s->bitsPerSample_ = bps;
  s->samplesPerPixel_ = spp;
  // The fallback is a value that no accepted layout has, so a page without this tag is refused.
  s->photometric_ = fieldOr<std::uint16_t>(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  const bool layout =
      (spp == 1 && (bps == 1 || bps == 8) && s->photometric_ == PHOTOMETRIC_MINISBLACK) ||
      (spp == 3 && bps == 8 && s->photometric_ == PHOTOMETRIC_RGB && planar == PLANARCONFIG_CONTIG);
  std::uint16_t extraSamples = 0, *extraTypes = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraSamples, &extraTypes);
  if (!layout || extraSamples != 0 || s->width_ == 0 || s->height_ == 0 ||
      fieldOr<std::uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) != COMPRESSION_LZW ||
      fieldOr<std::uint16_t>(tif, TIFFTAG_PREDICTOR, PREDICTOR_NONE) != PREDICTOR_NONE ||
      fieldOr<std::uint16_t>(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) != FILLORDER_MSB2LSB ||
      fieldOr<std::uint16_t>(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) != ORIENTATION_TOPLEFT)
    return nullptr;

  std::uint32_t rps = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rps);
  // libtiff's default for a missing tag is the largest 32-bit number, meaning one strip for the
  // whole page; the clamp turns it into the height. The height is at least 1 here, as std::clamp
  // requires.
  s->rowsPerStrip_ = std::clamp<std::uint32_t>(rps, 1, s->height_);
  s->stripCount_ = TIFFNumberOfStrips(tif);
  // Rounded up: 100 rows in strips of 30 give (100 + 29) / 30 = 4. The sum is taken in 64 bits so
  // that it cannot wrap.
  const std::uint64_t expected =
      (static_cast<std::uint64_t>(s->height_) + s->rowsPerStrip_ - 1) / s->rowsPerStrip_;
  std::uint64_t *counts = nullptr, *offsets = nullptr;
  if (s->stripCount_ != expected || !TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) ||
      !TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) || !counts || !offsets)
    return nullptr;
  // A strip cut short or missing is left to the decoder, which refuses the page.
  const std::uint64_t size = s->memory_.size;
  // The offset is tested before it is subtracted, and no sum is formed that could wrap. With 1000
  // bytes and an offset of 900, a strip may have at most 100 bytes.
  for (std::uint32_t i = 0; i < s->stripCount_; ++i)
    if (counts[i] == 0 || counts[i] > kMaxStripBytes || offsets[i] > size ||
        counts[i] > size - offsets[i])
      return nullptr;
  // The array belongs to libtiff and lasts only while this directory stays current, so the handle
  // must not move to another one.
  s->stripBytes_ = counts;
  return s;
}

TiffStripSource::~TiffStripSource() {
  if (tiff_) TIFFClose(tiff_);
}

// A false result for a valid index leaves `out` resized but without usable contents. The cast
// cannot overflow, because open() has bounded each count.
bool TiffStripSource::readStrip(std::uint32_t index, std::vector<std::uint8_t>& out) const {
  if (index >= stripCount_) return false;
  const auto count = static_cast<tmsize_t>(stripBytes_[index]);
  out.resize(static_cast<std::size_t>(count));
  return TIFFReadRawStrip(tiff_, index, out.data(), count) == count;
}

// Gives fewer bytes near the end and 0 at the end: with 100 bytes and the position at 90, a
// request for 20 returns 10.
tmsize_t TiffStripSource::readProc(thandle_t h, void* buf, tmsize_t n) {
  Memory& m = static_cast<TiffStripSource*>(h)->memory_;
  if (n < 0 || m.position >= m.size) return 0;
  const std::uint64_t count =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(n), m.size - m.position);
  std::memcpy(buf, m.data + m.position, static_cast<std::size_t>(count));
  m.position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t TiffStripSource::writeProc(thandle_t, void*, tmsize_t) {
  return -1;
}

// A negative offset arrives as a huge unsigned number and the sum wraps back to the right place:
// 100 plus (2^64 - 20) is 80. The end itself is a valid target; a refused seek leaves the position
// as it was.
toff_t TiffStripSource::seekProc(thandle_t h, toff_t offset, int whence) {
  Memory& m = static_cast<TiffStripSource*>(h)->memory_;
  const std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.position : m.size;
  const std::uint64_t target = base + offset;
  if (target > m.size) return static_cast<toff_t>(-1);
  m.position = target;
  return target;
}

int TiffStripSource::closeProc(thandle_t) {
  return 0;
}

toff_t TiffStripSource::sizeProc(thandle_t h) {
  return static_cast<TiffStripSource*>(h)->memory_.size;
}

// Returning 1 lets libtiff take the data straight from these bytes instead of copying it through
// readProc().
int TiffStripSource::mapProc(thandle_t h, void** base, toff_t* size) {
  Memory& m = static_cast<TiffStripSource*>(h)->memory_;
  *base = const_cast<std::uint8_t*>(m.data);  // read only: the handle is opened for reading
  *size = m.size;
  return 1;
}

void TiffStripSource::unmapProc(thandle_t, void*, toff_t) {}

int TiffStripSource::quiet(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}
