#pragma once
// A page bitmap: the platform's bitmap image record. Pixels are interleaved, rows top-down,
// `bytesPerRow` apart, no alpha. The colour space is calibrated RGB at 24 bits per pixel and
// calibrated white (grey, 0 is black) otherwise.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fb::image {

enum class ColorSpace { CalibratedRGB, CalibratedWhite };

class Bitmap {
 public:
  // Returns nullptr when the storage cannot be obtained: a non-positive or absurd size, a row
  // too short for the pixels, or an allocation that fails. All sizes are computed in 64 bits.
  // `spareBytes` more are allocated after the last row (zeroed too), for a writer that lands
  // data there before it is moved into the rows (a strip received in place).
  static std::unique_ptr<Bitmap> create(std::int64_t width, std::int64_t height, int bitsPerSample,
                                        int samplesPerPixel, int bitsPerPixel,
                                        std::int64_t bytesPerRow, ColorSpace colorSpace,
                                        std::int64_t spareBytes = 0);
  // The usual layouts: 1-bit line art, 8-bit grey, 24-bit RGB, with tightly packed rows.
  static std::unique_ptr<Bitmap> createPacked(std::int64_t width, std::int64_t height,
                                              int bitsPerPixel);

  std::int64_t pixelsWide() const { return width_; }
  std::int64_t pixelsHigh() const { return height_; }
  int bitsPerSample() const { return bitsPerSample_; }
  int samplesPerPixel() const { return samplesPerPixel_; }
  int bitsPerPixel() const { return bitsPerPixel_; }
  std::int64_t bytesPerRow() const { return bytesPerRow_; }
  ColorSpace colorSpace() const { return colorSpace_; }

  std::uint8_t* bitmapData() { return data_.get(); }
  const std::uint8_t* bitmapData() const { return data_.get(); }
  std::uint8_t* row(std::int64_t y) { return data_.get() + y * bytesPerRow_; }
  const std::uint8_t* row(std::int64_t y) const { return data_.get() + y * bytesPerRow_; }
  std::size_t byteCount() const { return static_cast<std::size_t>(bytesPerRow_ * height_); }

  std::unique_ptr<Bitmap> clone() const;

 private:
  Bitmap() = default;
  std::int64_t width_ = 0, height_ = 0;
  int bitsPerSample_ = 8, samplesPerPixel_ = 1, bitsPerPixel_ = 8;
  std::int64_t bytesPerRow_ = 0;
  ColorSpace colorSpace_ = ColorSpace::CalibratedWhite;
  struct FreeDeleter {
    void operator()(std::uint8_t* p) const;
  };
  std::unique_ptr<std::uint8_t, FreeDeleter> data_;
};

// An image: a bitmap with a size in points. The size fixes the resolution that encoders write:
// pixels × 72 / points.
struct Image {
  std::shared_ptr<Bitmap> bitmap;
  double widthPoints = 0;
  double heightPoints = 0;
};

}  // namespace fb::image
