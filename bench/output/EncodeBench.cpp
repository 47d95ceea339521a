// One A4 page at 300 dpi through each of the system's writers, at 1, 8 and 24 bits, beside the
// bare libjpeg-turbo encode of the same buffer.

#include <benchmark/benchmark.h>

#include "BareJpeg.h"
#include "BenchPage.h"
#include "output/BmpWriter.h"
#include "output/FakeOutputServices.h"
#include "output/RasterEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace fbbench;

void setBytes(benchmark::State& state, int bpp) {
  // Counts unpacked pixels, with a 1-bit page taken as one byte per pixel like grey, which is how
  // the bare encoder receives it. A page is 2480 × 3508 = 8,699,840 bytes at 1 or 8 bits and
  // 26,099,520 at 24.
  state.SetBytesProcessed(state.iterations() * kA4Width * kA4Height * (bpp == 24 ? 3 : 1));
}

void BM_BareJpeg(benchmark::State& state) {
  const int bpp = static_cast<int>(state.range(0));
  const fb::image::Bitmap& page = a4PageForBareJpeg(bpp);
  // Declared outside the loop so that the last encode's size is still there for the counter.
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = bareJpeg(page, kJpegQuality, kA4Resolution);
    size = bytes.size();
    // Makes the result count as used, so the compiler cannot drop the encode.
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["fileKB"] = static_cast<double>(size) / 1024.0;
  setBytes(state, bpp);
}

// The shared body of the JPEG, TIFF, PNG and GIF benchmarks: only the type code and the extension
// differ. Each iteration saves to the same path, so the size reported is that of the last file.
void runRaster(benchmark::State& state, unsigned type, const char* extension) {
  const int bpp = static_cast<int>(state.range(0));
  fbtest::TempDir dir;
  fbtest::FakeOutputServices services(dir.str());
  services.recordSpaceRequests = false;
  fb::image::Image image{a4Page(bpp), 0, 0};
  const std::string path = dir.file(std::string("page.") + extension);
  for (auto _ : state) {
    if (saveAsJpegWithName(services, image, type, path, dir.str(), kA4Resolution) != 1) {
      state.SkipWithError("the writer failed");
      return;
    }
  }
  state.counters["fileKB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
  setBytes(state, bpp);
}

void BM_SaveJpeg(benchmark::State& state) {
  runRaster(state, kImageTypeJPEG, "jpg");
}
void BM_SaveTiff(benchmark::State& state) {
  runRaster(state, kImageTypeTIFF, "tif");
}
void BM_SavePng(benchmark::State& state) {
  runRaster(state, kImageTypePNG, "png");
}
void BM_SaveGif(benchmark::State& state) {
  runRaster(state, kImageTypeGIF, "gif");
}

void BM_SaveBmp(benchmark::State& state) {
  const int bpp = static_cast<int>(state.range(0));
  fbtest::TempDir dir;
  fbtest::FakeOutputServices services(dir.str());
  services.recordSpaceRequests = false;
  // A copy of its own, made once before timing: changes the writer makes to the buffer carry over
  // to the next iteration but never reach the page the other benchmarks use.
  auto page = a4Page(bpp);
  const std::string path = dir.file("page.bmp");
  for (auto _ : state) {
    // At 24 bits the writer swaps the caller's buffer in place, as the system does.
    if (saveAsBMPWithName(services, page->bitmapData(), *page, kA4Resolution, kA4Resolution,
                          path) != 0) {
      // This writer reports success as 0, while saveAsJpegWithName reports it as 1, so the two
      // checks must not be swapped.
      state.SkipWithError("the writer failed");
      return;
    }
  }
  state.counters["fileKB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
  setBytes(state, bpp);
}

#define FB_DEPTHS Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()
// Registered first, so the bare encode heads the results as the reference for the rows below it.
BENCHMARK(BM_BareJpeg)->FB_DEPTHS;
BENCHMARK(BM_SaveJpeg)->FB_DEPTHS;
BENCHMARK(BM_SaveTiff)->FB_DEPTHS;
BENCHMARK(BM_SavePng)->FB_DEPTHS;
BENCHMARK(BM_SaveGif)->FB_DEPTHS;
BENCHMARK(BM_SaveBmp)->FB_DEPTHS;

}  // namespace
