// The page-list loader on its own, with an alert that behaves as the application's does (once
// per scan).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <new>

#include "output/FakeOutputServices.h"
#include "platform/image/ImageSource.h"
#include "support/TempDir.h"
#include "ui/PageFiles.h"
#include "ui/PageListLoader.h"
#include "ui/ThumbnailImage.h"

namespace {

namespace fs = std::filesystem;
using windowtest::PageSpec;

class PageListLoaderTest : public ::testing::Test, public PageListLoaderServices {
 protected:
  PageListLoaderTest() : output_(Paths::under(dir_.str(), dir_.str() + "/bundle")) {
    fs::create_directories(output_.paths().tempFolder);
    thumbnail_ = output_.paths().thumbnailFile;
  }

  // The services.
  void showNoDisplayImageMessage() override {
    if (alertState_ == 0) {
      ++noDisplayAlerts_;
      alertState_ = 1;
    }
  }
  void showMemoryNotEnoughMessage() override { ++memoryAlerts_; }
  std::uint64_t freeMemory() override {
    ++pagesMeasured_;
    if (throwOnFreeMemory_) throw std::bad_alloc();
    return freeMemory_;
  }

  PageListState state() {
    return PageListState{paths_,
                         records_,
                         next_,
                         highResolution_,
                         highResolutionCount_,
                         alertState_,
                         preview_.empty() ? nullptr : &preview_};
  }
  void load() {
    PageListState s = state();
    loadNewPages(s, *this);
  }
  void dropPreview() {
    PageListState s = state();
    dropPreviewPage(s);
  }
  bool previewListed() const { return previewPageListed(paths_, records_, preview_); }
  std::string file(const std::string& name) const { return dir_.file("Scans/" + name); }
  void add(const std::string& path, int times = 1) {
    for (int i = 0; i < times; ++i) paths_.push_back(path);
  }

  fbtest::TempDir dir_;
  fbtest::FakeOutputServices output_;
  std::string thumbnail_;
  std::vector<std::string> paths_;
  std::vector<std::shared_ptr<CellInfo>> records_;
  std::int32_t next_ = 0;
  std::int32_t highResolution_ = 0;
  std::int32_t highResolutionCount_ = 0;
  std::int32_t alertState_ = 0;
  std::string preview_;  // the preview-only page's path; empty: none
  int noDisplayAlerts_ = 0;
  int memoryAlerts_ = 0;
  int pagesMeasured_ = 0;
  bool throwOnFreeMemory_ = false;
  std::uint64_t freeMemory_ = 8ull << 30;
};

TEST_F(PageListLoaderTest, ThreeFilesAppendedOneByOneGiveThreeRecords) {
  for (int i = 1; i <= 3; ++i) {
    const std::string path = file("Scan_0000" + std::to_string(i) + ".jpg");
    windowtest::writeJpeg(path, {2480 / 8, 3508 / 8}, i);
    add(path);
    load();
    EXPECT_EQ(next_, i);
  }
  ASSERT_EQ(records_.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const CellInfo& r = *records_[i];
    EXPECT_EQ(r.title(), "");
    EXPECT_EQ(r.subtitle(), "Scan_0000" + std::to_string(i + 1));
    EXPECT_EQ(r.imageFullPath(), paths_[i]);
    EXPECT_EQ(r.imageIndex(), 0);
    ASSERT_TRUE(r.image() && r.image()->bitmap);
    // Kept at thumbnail size with the page's aspect, not at the page's 310 × 438.
    EXPECT_EQ(r.image()->bitmap->pixelsHigh(), kRecordImageMaxHeight);
    EXPECT_EQ(r.image()->bitmap->pixelsWide(), 174);
  }
  EXPECT_EQ(noDisplayAlerts_, 0);
  EXPECT_EQ(pagesMeasured_, 3);
  // The records are made without a scratch file: the scratch folder stays empty.
  EXPECT_FALSE(fs::exists(thumbnail_));
  EXPECT_TRUE(fs::is_empty(output_.paths().tempFolder));
}

TEST_F(PageListLoaderTest, AMultiPageFileIsOpenedOnceForItsEntries) {
  struct Case {
    const char* name;
    int pages;
  };
  for (const Case& c :
       {Case{"Batch.pdf", 4}, Case{"Batch.tif", 3}, Case{"One.pdf", 1}, Case{"One.tif", 1}}) {
    SCOPED_TRACE(c.name);
    records_.clear();
    paths_.clear();
    next_ = 0;
    const std::string path = file(c.name);
    if (std::string(c.name).ends_with(".pdf")) {
      windowtest::writePdf(path, std::vector<fb::graphics::Size>(c.pages, {60, 80}));
    } else {
      windowtest::writeTiff(path, std::vector<PageSpec>(c.pages, PageSpec{}));
    }
    add(path, c.pages);
    load();
    ASSERT_EQ(records_.size(), static_cast<std::size_t>(c.pages));
    EXPECT_EQ(next_, c.pages);
    const std::string base = fs::path(c.name).stem().string();
    for (int k = 0; k < c.pages; ++k) {
      EXPECT_EQ(records_[k]->imageIndex(), k);
      EXPECT_EQ(records_[k]->subtitle(),
                c.pages == 1 ? base : base + "(" + std::to_string(k + 1) + ")");
    }
  }
}

TEST_F(PageListLoaderTest, ADeletedFileLeavesTheListAndTheOthersLoad) {
  windowtest::writeJpeg(file("a.jpg"));
  windowtest::writeJpeg(file("c.jpg"));
  add(file("a.jpg"));
  add(file("b_deleted.jpg"));
  add(file("c.jpg"));
  load();
  EXPECT_EQ(paths_, (std::vector<std::string>{file("a.jpg"), file("c.jpg")}));
  ASSERT_EQ(records_.size(), 2u);
  EXPECT_EQ(records_[1]->subtitle(), "c");
  EXPECT_EQ(next_, 2);
  EXPECT_EQ(noDisplayAlerts_, 0);
}

TEST_F(PageListLoaderTest, AFileThatCannotBeShownEndsTheCallAndDropsItAndTheRest) {
  struct Case {
    const char* name;
    const char* second;  // the failing second path
    std::function<void(const std::string&)> write;
  };
  auto bytes = [](std::string content) {
    return [content](const std::string& path) { fbtest::writeFile(path, content); };
  };
  // Only the extension decides: a JPEG under a .pdf name is not a PDF. A .tif or .pdf without
  // a single page must not stall the loop.
  const Case cases[] = {
      {"unreadable", "b.png", bytes("not an image at all")},
      {"jpeg_named_pdf", "b.pdf", [](const std::string& p) { windowtest::writeJpeg(p); }},
      {"empty_tif", "b.tif", bytes("")},
      {"garbage_pdf", "b.pdf", bytes("%PDF-1.4 garbage")},
      {"pdf_without_pages", "b.pdf", [](const std::string& p) { windowtest::writePdf(p, {}); }},
      // Its directory whole, its strips garbled: it opens, and fails as its strips are read.
      {"tiff_with_damaged_strips", "b.tif",
       [](const std::string& p) {
         windowtest::writeTiff(p, {PageSpec{}});
         std::string bytes = fbtest::readFile(p);
         // The strips lie between the header and the directory; libtiff writes the offset in
         // the machine's own byte order.
         std::uint32_t directory = 0;
         std::memcpy(&directory, bytes.data() + 4, 4);
         std::fill(bytes.begin() + 8, bytes.begin() + directory, '\xFF');
         fbtest::writeFile(p, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    records_.clear();
    paths_.clear();
    next_ = 0;
    alertState_ = 0;
    noDisplayAlerts_ = 0;
    // The folder's name holds the letters pdf; the JPEG pages in it are still JPEG pages.
    const std::string dir = std::string(c.name) + "/pdf scans";
    windowtest::writeJpeg(file(dir + "/a.jpg"));
    windowtest::writeJpeg(file(dir + "/c.jpg"));
    c.write(file(dir + "/" + c.second));
    add(file(dir + "/a.jpg"));
    add(file(dir + "/" + c.second));
    add(file(dir + "/c.jpg"));
    load();
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(records_[0]->subtitle(), "a");
    EXPECT_EQ(paths_, (std::vector<std::string>{file(dir + "/a.jpg")}));
    EXPECT_EQ(next_, 1);
    EXPECT_EQ(noDisplayAlerts_, 1);
  }
}

TEST_F(PageListLoaderTest, AnExceptionShowsTheMemoryAlertAndSkipsTheRest) {
  // The memory alert, the paths stay, and the loader never looks at them again.
  windowtest::writeJpeg(file("a.jpg"));
  windowtest::writeJpeg(file("b.jpg"));
  add(file("a.jpg"));
  add(file("b.jpg"));
  throwOnFreeMemory_ = true;
  load();
  EXPECT_TRUE(records_.empty());
  EXPECT_EQ(paths_.size(), 2u);
  EXPECT_EQ(next_, 2);
  EXPECT_EQ(memoryAlerts_, 1);
  EXPECT_EQ(noDisplayAlerts_, 0);
  throwOnFreeMemory_ = false;
  load();
  EXPECT_TRUE(records_.empty());
}

TEST_F(PageListLoaderTest, HighResolutionPagesAreCappedAtFiftyPerRun) {
  windowtest::writePng(file("p.png"), {24, 32});
  struct Step {
    const char* name;
    int resetAlertState;  // a new scan begins
    int newPages;
    bool loaded;
    int alerts;  // total so far
    int count;   // gHighResolutionPageCount after the call
  };
  const Step steps[] = {
      {"first_30", 1, 30, true, 0, 30},
      // 30 more would make 60, more than 50: all dropped, the alert once, the count back at 30.
      {"next_30_dropped", 0, 30, false, 1, 30},
      // The alert was shown in this scan: further pages are dropped without it.
      {"same_scan_silent", 0, 5, false, 1, 30},
      // Reaching exactly 50 is accepted.
      {"next_scan_exactly_50", 1, 20, true, 1, 50},
      // In the next scan the alert can appear again.
      {"next_scan_51", 1, 1, false, 2, 50},
  };
  highResolution_ = 1;
  std::size_t loadedRecords = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.resetAlertState) alertState_ = 0;
    const std::size_t before = paths_.size();
    add(file("p.png"), s.newPages);
    load();
    if (s.loaded) loadedRecords += s.newPages;
    EXPECT_EQ(records_.size(), loadedRecords);
    EXPECT_EQ(paths_.size(), s.loaded ? before + s.newPages : before);
    EXPECT_EQ(next_, static_cast<std::int32_t>(paths_.size()));
    EXPECT_EQ(noDisplayAlerts_, s.alerts);
    EXPECT_EQ(highResolutionCount_, s.count);
  }
}

TEST_F(PageListLoaderTest, ThePreviewPageStandsOutsideTheHighResolutionCap) {
  windowtest::writePng(file("p.png"), {24, 32});
  preview_ = file("ZFB_image.bmp");
  windowtest::writePng(preview_, {40, 30});
  highResolution_ = 1;
  add(file("p.png"), 50);
  load();
  ASSERT_EQ(records_.size(), 50u);

  struct Step {
    const char* name;
    int alertState;  // at the call
    int newSaved;    // saved pages appended before the preview page
    int alerts;      // total after the call
  };
  const Step steps[] = {
      {"preview_at_the_cap", 0, 0, 0},
      {"preview_after_the_alert", 1, 0, 0},
      // Saved pages over the cap leave with the alert; the preview page after them stays.
      {"saved_pages_over_the_cap_and_the_preview", 0, 3, 1},
      {"saved_pages_dropped_silently_and_the_preview", 1, 2, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    alertState_ = step.alertState;
    add(file("p.png"), step.newSaved);
    add(preview_);
    load();
    EXPECT_EQ(paths_.size(), 51u);
    EXPECT_EQ(paths_.back(), preview_);
    ASSERT_EQ(records_.size(), 51u);
    EXPECT_TRUE(previewListed());
    EXPECT_EQ(next_, 51);
    EXPECT_EQ(highResolutionCount_, 50);
    EXPECT_EQ(noDisplayAlerts_, step.alerts);
    dropPreview();
    EXPECT_EQ(paths_.size(), 50u);
    EXPECT_EQ(records_.size(), 50u);
    EXPECT_EQ(next_, 50);
  }
}

TEST_F(PageListLoaderTest, DroppingThePreviewPageTakesItsRecordAndStepsBack) {
  windowtest::writeJpeg(file("a.jpg"));
  windowtest::writeJpeg(file("b.jpg"));
  preview_ = file("ZFB_image.bmp");
  windowtest::writePng(preview_);
  add(file("a.jpg"));
  add(preview_);
  load();
  ASSERT_TRUE(previewListed());
  dropPreview();
  EXPECT_FALSE(previewListed());
  EXPECT_EQ(paths_, std::vector<std::string>{file("a.jpg")});
  ASSERT_EQ(records_.size(), 1u);
  EXPECT_EQ(next_, 1);
  // The saved page taking the entry's place is loaded.
  add(file("b.jpg"));
  load();
  ASSERT_EQ(records_.size(), 2u);
  EXPECT_EQ(records_[1]->imageFullPath(), file("b.jpg"));

  // A preview entry not loaded yet leaves without a record; a saved page last stays.
  add(preview_);
  dropPreview();
  EXPECT_EQ(paths_.size(), 2u);
  EXPECT_EQ(records_.size(), 2u);
  dropPreview();
  EXPECT_EQ(paths_, (std::vector<std::string>{file("a.jpg"), file("b.jpg")}));
  EXPECT_EQ(next_, 2);

  // A preview record whose entry is already gone goes too.
  add(preview_);
  load();
  paths_.pop_back();
  dropPreview();
  EXPECT_EQ(records_.size(), 2u);
  EXPECT_EQ(next_, 2);
}

TEST_F(PageListLoaderTest, AFailureBeforeThePreviewPageUncountsOnlyTheSavedPages) {
  windowtest::writePng(file("p.png"), {24, 32});
  windowtest::writeBytes(file("broken.jpg"), {0xFF, 0xD8, 0x00});
  preview_ = file("ZFB_image.bmp");
  windowtest::writePng(preview_);
  highResolution_ = 1;
  add(file("p.png"), 2);
  add(file("broken.jpg"));
  add(preview_);
  load();
  EXPECT_EQ(records_.size(), 2u);
  EXPECT_EQ(paths_.size(), 2u);
  EXPECT_FALSE(previewListed());
  EXPECT_EQ(highResolutionCount_, 2);
  EXPECT_EQ(noDisplayAlerts_, 1);
}

TEST_F(PageListLoaderTest, LowResolutionPagesAreNotCountedAndLowMemoryIsOnlyLogged) {
  windowtest::ReadableLog log;
  windowtest::writePng(file("p.png"), {24, 32});
  freeMemory_ = 50ull << 20;  // below 0.05 GiB
  add(file("p.png"), 60);
  load();
  EXPECT_EQ(records_.size(), 60u);
  EXPECT_EQ(highResolutionCount_, 0);
  EXPECT_TRUE(log.contains("freeMem < 50M 1: GetImageFromImageFolder"));
}

TEST_F(PageListLoaderTest, AMultiPageFileConsumesAsManyEntriesAsItHoldsPages) {
  // The file's entries are taken by its page count: the entry after them loads next.
  windowtest::writeTiff(file("Batch.tif"), {PageSpec{}, PageSpec{}});
  windowtest::writeJpeg(file("after.jpg"));
  add(file("Batch.tif"), 2);
  add(file("after.jpg"));
  load();
  ASSERT_EQ(records_.size(), 3u);
  EXPECT_EQ(records_[2]->subtitle(), "after");
  EXPECT_EQ(next_, 3);
}

}  // namespace
