#pragma once
// The first page of a TIFF file in memory as the merged file takes it without decoding: its
// layout and its compressed strips, when they are what this program's TIFF encoder writes for
// that page's pixels (LZW, strips, contiguous, no predictor, 1- or 8-bit grey with black at
// zero, or 8-bit RGB, stored top down). A page in any other form is decoded and encoded again.

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

class TiffStripSource {
 public:
  // nullptr when the bytes are no TIFF or the page is in another form than above.
  static std::unique_ptr<TiffStripSource> open(const std::vector<std::uint8_t>& bytes);
  ~TiffStripSource();
  TiffStripSource(const TiffStripSource&) = delete;
  TiffStripSource& operator=(const TiffStripSource&) = delete;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::uint16_t bitsPerSample() const { return bitsPerSample_; }
  std::uint16_t samplesPerPixel() const { return samplesPerPixel_; }
  std::uint16_t photometric() const { return photometric_; }
  std::uint32_t rowsPerStrip() const { return rowsPerStrip_; }
  std::uint32_t stripCount() const { return stripCount_; }
  // The compressed bytes of strip `index` into `out`; false when the file cannot give them.
  bool readStrip(std::uint32_t index, std::vector<std::uint8_t>& out) const;

 private:
  TiffStripSource() = default;

  struct Memory {
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
  };
  static tmsize_t readProc(thandle_t, void*, tmsize_t);
  static tmsize_t writeProc(thandle_t, void*, tmsize_t);
  static toff_t seekProc(thandle_t, toff_t, int);
  static int closeProc(thandle_t);
  static toff_t sizeProc(thandle_t);
  static int mapProc(thandle_t, void**, toff_t*);
  static void unmapProc(thandle_t, void*, toff_t);
  static int quiet(TIFF*, void*, const char*, const char*, va_list);

  Memory memory_;
  TIFF* tiff_ = nullptr;
  std::uint32_t width_ = 0, height_ = 0, rowsPerStrip_ = 0, stripCount_ = 0;
  std::uint16_t bitsPerSample_ = 0, samplesPerPixel_ = 0, photometric_ = 0;
  const std::uint64_t* stripBytes_ = nullptr;
};
