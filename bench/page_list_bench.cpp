// Loading listed pages into the page list: 100 A4 pages at 300 dpi in colour, each through the
// display conversion and back, as a batch's end loads them. Reports milliseconds per page and
// the resident memory the page list keeps per page (the records stay alive until the
// measurement is taken).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "output/BenchPage.h"
#include "output/FakeOutputServices.h"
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
  explicit BenchLoaderServices(fbtest::FakeOutputServices& output) : output_(output) {
    std::filesystem::create_directories(output_.paths().tempFolder);
  }
  void showNoDisplayImageMessage() override {}
  void showMemoryNotEnoughMessage() override {}
  int convertToThumbnailFile(const fb::image::Image& page) override {
    return saveAsJpegWithName_transfer(output_, page, kImageTypeJPEG, thumbnailFile(),
                                       output_.paths().tempFolder);
  }
  const std::string& thumbnailFile() const override { return output_.paths().thumbnailFile; }
  std::uint64_t freeMemory() override { return 8ull << 30; }

 private:
  fbtest::FakeOutputServices& output_;
};

// The saved page as the scanning road writes it: JPEG (format 1) or TIFF (format 5, which the
// loader opens as a multi-image file).
std::string writeListedPage(const std::string& folder, bool jpeg) {
  std::shared_ptr<fb::image::Bitmap> page = fbbench::a4Page(24);
  const std::string path = folder + (jpeg ? "/Scan_00001.jpg" : "/Scan_00001.tif");
  fbtest::FakeOutputServices services(folder);
  services.recordSpaceRequests = false;
  fb::image::Image image{page, fbbench::kA4Width * 72.0 / fbbench::kA4Resolution,
                         fbbench::kA4Height * 72.0 / fbbench::kA4Resolution};
  saveAsJpegWithName(services, image, jpeg ? kImageTypeJPEG : kImageTypeTIFF, path, folder,
                     fbbench::kA4Resolution);
  return path;
}

void BM_LoadListedA4Pages(benchmark::State& state) {
  const bool jpeg = state.range(0) == 1;
  fbtest::TempDir dir;
  fbtest::FakeOutputServices output(dir.str());
  output.recordSpaceRequests = false;
  BenchLoaderServices services(output);
  const std::string page = writeListedPage(dir.str(), jpeg);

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
  state.SetLabel(jpeg ? "listed JPEG pages" : "listed TIFF pages");
}

BENCHMARK(BM_LoadListedA4Pages)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
