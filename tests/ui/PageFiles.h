/*
 * Builds real page files on disk for tests: pixels are generated into a bitmap, encoded, and
 * written after missing folders are created. The JPEG and PNG writers share encodePage, while TIFF
 * and PDF gather their bitmaps first, because the encoder and the document are handed bare
 * pointers to them. A failed encode ends the writer through ASSERT_TRUE, which returns from that
 * function alone, so the calling test goes on without the file. ReadableLog stands apart: it
 * replaces the global log for as long as it lives.
 */
#pragma once
// Page files for the window's tests: small pages written as JPEG, PNG, TIFF (one or several
// pages) or PDF, with a chosen resolution and orientation, and a debug log that tests can read.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "log/LogMessage.h"
#include "log/ZvOutputLog.h"
#include "platform/graphics/Geometry.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Codec.h"
#include "platform/pdf/PdfDocument.h"
#include "support/TempDir.h"

namespace windowtest {

// Tests fill this by position, so the member order counts: {2480, 3508, 8} is width, height and
// bits per pixel. The resolution goes to the encoder and does not change the pixel count.
struct PageSpec {
  std::int64_t width = 60;
  std::int64_t height = 80;
  int bitsPerPixel = 24;
  double dpiX = 300;
  double dpiY = 300;
};

// A page whose pixels differ by position, so a reduced copy is not flat.
inline std::unique_ptr<fb::image::Bitmap> makeBitmap(const PageSpec& s, int seed = 0) {
  auto bmp = fb::image::Bitmap::createPacked(s.width, s.height, s.bitsPerPixel);
  // Runs over bytes rather than pixels, so the depth does not matter. Values wrap at 256: byte 50
  // of row 10 with seed 0 is 250 + 30 = 280, stored as 24.
  for (std::int64_t y = 0; y < s.height; ++y)
    for (std::int64_t i = 0; i < bmp->bytesPerRow(); ++i)
      bmp->row(y)[i] = static_cast<std::uint8_t>((i * 5 + y * 3 + seed * 11) & 0xFF);
  return bmp;
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  fbtest::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

inline std::optional<fb::image::Bytes> encodePage(fb::image::Format format, const PageSpec& s,
                                                  int seed, fb::image::EncodeOptions options = {}) {
  auto bitmap = makeBitmap(s, seed);
  return fb::image::encode(format, {.bitmap = bitmap.get(), .dpiX = s.dpiX, .dpiY = s.dpiY},
                           options);
}

inline void writeJpeg(const std::string& path, const PageSpec& s = {}, int seed = 0) {
  auto bytes = encodePage(fb::image::Format::JPEG, s, seed, {.quality = 80});
  ASSERT_TRUE(bytes);
  writeBytes(path, *bytes);
}

inline void writePng(const std::string& path, const PageSpec& s = {}, int seed = 0) {
  auto bytes = encodePage(fb::image::Format::PNG, s, seed);
  ASSERT_TRUE(bytes);
  writeBytes(path, *bytes);
}

inline void writeTiff(const std::string& path, const std::vector<PageSpec>& pages) {
  std::vector<std::unique_ptr<fb::image::Bitmap>> bitmaps;
  std::vector<fb::image::EncodePage> tiff;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Growing the vector moves the owning pointers, not the bitmaps, so addresses already in tiff
    // stay valid.
    bitmaps.push_back(makeBitmap(pages[i], static_cast<int>(i)));
    tiff.push_back({bitmaps.back().get(), pages[i].dpiX, pages[i].dpiY, "", ""});
  }
  auto bytes = fb::image::encode(fb::image::Format::TIFF, tiff);
  ASSERT_TRUE(bytes);
  writeBytes(path, *bytes);
}

// Pages of widthPoints × heightPoints (the PDF's own size, one pixel per point when drawn).
inline void writePdf(const std::string& path, const std::vector<fb::graphics::Size>& pages) {
  fb::pdf::PdfDocument doc;
  std::vector<std::unique_ptr<fb::image::Bitmap>> keep;
  for (const auto& size : pages) {
    // The picture stays 16 × 16; the page size comes from the points passed to insertRawPage.
    keep.push_back(makeBitmap({16, 16, 8}, static_cast<int>(keep.size())));
    const auto& b = *keep.back();
    fb::pdf::RawPixels raw{b.bitmapData(), b.pixelsWide(), b.pixelsHigh(), 8, b.bytesPerRow()};
    ASSERT_TRUE(doc.insertRawPage(doc.pageCount(), raw, size.width, size.height));
  }
  auto bytes = doc.write();
  ASSERT_TRUE(bytes);
  writeBytes(path, *bytes);
}

// The debug log switched on in a private folder, with a fixed time stamp.
class ReadableLog {
 public:
  ReadableLog() {
    fbtest::writeFile(config_, "DebugLevel 1");
    ZvOutputLogHooks hooks;
    hooks.timeStamp = [] { return std::string("12:00:00.000"); };
    log_ = std::make_unique<ZvOutputLog>(config_, hooks);
    log_->setDebugLevelAndCreateLogFile();
    previous_ = globalOutputLog();
    setGlobalOutputLog(log_.get());
  }
  // The body runs before log_ is destroyed, so the global pointer is not left on a dead log.
  ~ReadableLog() { setGlobalOutputLog(previous_); }
  ReadableLog(const ReadableLog&) = delete;
  ReadableLog& operator=(const ReadableLog&) = delete;

  // The log file holds encoded records, so the message is encoded the same way; the fixed time
  // stamp lets the two match.
  bool contains(const std::string& message) const {
    return fbtest::readFile(dir_.file("ZelvoraFeederBenchLog.txt"))
               .find(fblog::encodeLogRecord("12:00:00.000", message)) != std::string::npos;
  }

 private:
  // dir_ comes first: config_ is built from it, and log_ is destroyed before the folder object.
  fbtest::TempDir dir_;
  std::string config_ = dir_.file("Debug.conf");
  std::unique_ptr<ZvOutputLog> log_;
  ZvOutputLog* previous_ = nullptr;
};

}  // namespace windowtest
