// Loading listed pages into the page list: 100 A4 pages at 300 dpi in colour, as a batch's end
// loads them: saved JPEG pages, TIFF pages, and the pages of 20-page PDFs (the multi-page PDF's
// file, its page JPEGs embedded). Reports milliseconds per page and the resident memory the page
// list keeps per page (the records stay alive until the measurement is taken).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "output/BenchPage.h"
#include "output/FakeOutputServices.h"
#include "output/PdfAssembly.h"
#include "output/RasterEncoder.h"
#include "support/TempDir.h"
#include "ui/CellInfo.h"
#include "ui/PageListLoader.h"

namespace {

constexpr int kPages = 100;

std::int64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

class BenchLoaderServices final : public PageListLoaderServices {
 public:
  void showNoDisplayImageMessage() override {}
  void showMemoryNotEnoughMessage() override {}
  std::uint64_t freeMemory() override { return 8ull << 30; }
};

enum class Listed { Tiff = 0, Jpeg = 1, MultiPagePdf = 2 };
constexpr int kPdfPages = 20;

// The saved file as the scanning road writes it: JPEG (format 1), TIFF (format 5, which the
// loader opens as a multi-image file), or a multi-page PDF of 20 such JPEG pages (format 4).
std::string writeListedFile(const std::string& folder, Listed kind) {
  std::shared_ptr<fb::image::Bitmap> page = fbbench::a4Page(24);
  fbtest::FakeOutputServices services(folder);
  services.recordSpaceRequests = false;
  fb::image::Image image{page, fbbench::kA4Width * 72.0 / fbbench::kA4Resolution,
                         fbbench::kA4Height * 72.0 / fbbench::kA4Resolution};
  if (kind == Listed::MultiPagePdf) {
    const std::string batch = services.paths().multiImageFolder();
    for (int i = 1; i <= kPdfPages; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/Image_%05d.jpg", i);
      saveAsJpegWithName(services, image, kImageTypeJPEG, batch + name, batch,
                         fbbench::kA4Resolution);
    }
    const std::string path = folder + "/Scan_00001.pdf";
    if (CreateMPDFTo(services, batch + "/", {}, path) != 1) return "";
    return path;
  }
  const bool jpeg = kind == Listed::Jpeg;
  const std::string path = folder + (jpeg ? "/Scan_00001.jpg" : "/Scan_00001.tif");
  saveAsJpegWithName(services, image, jpeg ? kImageTypeJPEG : kImageTypeTIFF, path, folder,
                     fbbench::kA4Resolution);
  return path;
}

void BM_LoadListedA4Pages(benchmark::State& state) {
  const auto kind = static_cast<Listed>(state.range(0));
  fbtest::TempDir dir;
  BenchLoaderServices services;
  const std::string page = writeListedFile(dir.str(), kind);
  if (page.empty()) return state.SkipWithError("the listed file was not written");

  double seconds = 0;
  double grownBytes = 0;
  double recordBytes = 0;
  for (auto _ : state) {
    std::vector<std::string> paths(kPages, page);
    std::vector<std::shared_ptr<CellInfo>> records;
    std::int32_t next = 0, highRes = 0, highResCount = 0, alertState = 0;
    PageListState list{paths, records, next, highRes, highResCount, alertState};

    malloc_trim(0);
    const std::int64_t before = residentBytes();
    const auto start = std::chrono::steady_clock::now();
    loadNewPages(list, services);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    malloc_trim(0);
    grownBytes += static_cast<double>(residentBytes() - before);

    if (records.size() != static_cast<std::size_t>(kPages)) state.SkipWithError("pages missing");
    for (const auto& r : records)
      recordBytes += static_cast<double>(r->image()->bitmap->byteCount());
    benchmark::DoNotOptimize(records.data());
  }
  const double pagesLoaded = static_cast<double>(state.iterations()) * kPages;
  state.counters["ms_per_page"] = seconds * 1000 / pagesLoaded;
  state.counters["rss_growth_KiB_per_page"] = grownBytes / 1024 / pagesLoaded;
  state.counters["record_image_KiB_per_page"] = recordBytes / 1024 / pagesLoaded;
  state.SetLabel(kind == Listed::Jpeg   ? "listed JPEG pages"
                 : kind == Listed::Tiff ? "listed TIFF pages"
                                        : "listed pages of 20-page PDFs");
}

BENCHMARK(BM_LoadListedA4Pages)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
