// Assembling a 20-page PDF and a 20-page TIFF from A4 pages at 300 dpi, beside the bare
// libjpeg-turbo encode of the 20 pages.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "BareJpeg.h"
#include "BenchPage.h"
#include "output/FakeOutputServices.h"
#include "output/PdfAssembly.h"
#include "output/RasterEncoder.h"
#include "output/TiffAssembly.h"
#include "support/TempDir.h"

namespace {

using namespace fbbench;

constexpr int kPages = 20;

// The batch folder as the save dispatcher leaves it: Image_00001 … Image_00020.
bool writeBatch(fbtest::FakeOutputServices& services, const std::string& folder, unsigned type,
                const char* extension, int bpp) {
  // One Image serves the whole batch, so the page is built once and the 20 files differ only in
  // name.
  fb::image::Image image{a4Page(bpp), 0, 0};
  for (int i = 1; i <= kPages; ++i) {
    char name[32];
    // Page 7 as "jpg" becomes "/Image_00007.jpg"; the leading slash lets the name be appended to a
    // folder given without one at its end.
    std::snprintf(name, sizeof name, "/Image_%05d.%s", i, extension);
    if (saveAsJpegWithName(services, image, type, folder + name, folder, kA4Resolution) != 1)
      return false;
  }
  return true;
}

// One iteration encodes all 20 pages, so its time stands directly beside one assembly of 20 pages.
void BM_BareJpeg20Pages(benchmark::State& state) {
  const int bpp = static_cast<int>(state.range(0));
  const fb::image::Bitmap& page = a4PageForBareJpeg(bpp);
  for (auto _ : state)
    for (int i = 0; i < kPages; ++i)
      benchmark::DoNotOptimize(bareJpeg(page, kJpegQuality, kA4Resolution).data());
}

void BM_CreateMPDF20Pages(benchmark::State& state) {
  const int bpp = static_cast<int>(state.range(0));
  fbtest::TempDir dir;
  fbtest::FakeOutputServices services(dir.str());
  services.recordSpaceRequests = false;
  const std::string batch = services.paths().multiImageFolder();
  // The batch is written before the timed loop, so saving the pages is not part of the measured
  // time.
  if (!writeBatch(services, batch, kImageTypeJPEG, "jpg", bpp)) return state.SkipWithError("pages");
  for (auto _ : state)
    if (CreateMPDF(services, batch + "/") != 1) return state.SkipWithError("CreateMPDF failed");
  // Read once after the loop, so it is the size of the file as the last iteration left it;
  // 2,097,152 bytes would show as 2048.
  state.counters["fileKB"] =
      static_cast<double>(std::filesystem::file_size(services.paths().tmpImagePdf())) / 1024.0;
}

// Both TIFF merges share this signature, so passing the function in gives them the same setup and
// leaves the merge itself as the only difference in the timed loop.
void runMerge(benchmark::State& state, int (*merge)(OutputServices&, const std::string&)) {
  const int bpp = static_cast<int>(state.range(0));
  fbtest::TempDir dir;
  fbtest::FakeOutputServices services(dir.str());
  services.recordSpaceRequests = false;
  const std::string batch = services.paths().multiImageFolder();
  if (!writeBatch(services, batch, kImageTypeTIFF, "tif", bpp)) return state.SkipWithError("pages");
  for (auto _ : state)
    if (merge(services, batch + "/") != 1) return state.SkipWithError("the merge failed");
  state.counters["fileKB"] =
      static_cast<double>(std::filesystem::file_size(services.paths().tmpImageTif())) / 1024.0;
}

void BM_MergeTiffImage20Pages(benchmark::State& state) {
  runMerge(state, &mergeTiffImage);
}
void BM_MergeTiffImageEx20Pages(benchmark::State& state) {
  runMerge(state, &mergeTiffImageEx);
}

// Each Arg arrives as state.range(0), the bits per pixel. UseRealTime goes by the wall clock
// instead of CPU time, so waiting on the disk counts too.
#define FB_DEPTHS Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_BareJpeg20Pages)->FB_DEPTHS;
BENCHMARK(BM_CreateMPDF20Pages)->FB_DEPTHS;
BENCHMARK(BM_MergeTiffImage20Pages)->FB_DEPTHS;
BENCHMARK(BM_MergeTiffImageEx20Pages)->FB_DEPTHS;

}  // namespace
