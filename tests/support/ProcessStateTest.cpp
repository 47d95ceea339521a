// The application fixture's fresh start puts back every process-wide value a test may have
// changed, so that the next test starts as the process does.

#include <gtest/gtest.h>

#include <memory>

#include "log/ZvOutputLog.h"
#include "support/AppFixture.h"

namespace {

class FreshStart : public fbtest::AppFixture {};

TEST_F(FreshStart, PutsBackEveryProcessWideValue) {
  launch();
  ASSERT_NE(gTWAINHandler, nullptr);
  ASSERT_NE(gEditionCode, 0);
  gStartupAborted = 1;
  gFirstPageOfBatch = true;
  gMemoryLow = true;
  gBatchFilePath = "batch.tif";
  gBatchScaledFilePath = "scaled.tif";
  gHighResolutionPage = 3;
  gHighResolutionPageCount = 4;
  gNoDisplayAlertState = 1;
  iNextImage = 5;
  ASSERT_NE(gAlertLangBundle, nullptr);
  gCallbackTarget = app_.get();
  InterfaceResource::setFactories({nullptr, nullptr, nullptr, [](AppDelegate&) {}});
  setPageWriteFaultOverride([](std::int64_t page) -> std::optional<std::int32_t> {
    if (page == 1) return -2;
    return std::nullopt;
  });
  ASSERT_EQ(pageWriteFaultForNextPage(), -2);
  fb::sysinfo::setFreeMemoryOverride([] { return std::optional<std::uint64_t>(1); });
  fb::sysinfo::setFreeDiskOverride([](const std::string&) { return std::int64_t{1}; });
  ZvOutputLog log(root_.file("Debug.conf"));
  setGlobalOutputLog(&log);
  fb::setConsoleSink([](std::string_view) {});
  fb::ui::Window::setScreenSize({100, 100});

  startOver();

  EXPECT_EQ(gTWAINHandler, nullptr);
  EXPECT_EQ(gEditionCode, 0);
  EXPECT_EQ(gStartupAborted, 0);
  EXPECT_FALSE(gFirstPageOfBatch);
  EXPECT_FALSE(gMemoryLow);
  EXPECT_EQ(gBatchFilePath, "");
  EXPECT_EQ(gBatchScaledFilePath, "");
  EXPECT_EQ(gHighResolutionPage, 0);
  EXPECT_EQ(gHighResolutionPageCount, 0);
  EXPECT_EQ(gNoDisplayAlertState, 0);
  EXPECT_EQ(iNextImage, 0);
  EXPECT_EQ(gAlertLangBundle, nullptr);
  EXPECT_EQ(gCallbackTarget, nullptr);
  EXPECT_FALSE(InterfaceResource::factories().connect);
  EXPECT_FALSE(setPageWriteFaultOverride({}));
  EXPECT_FALSE(fb::sysinfo::setFreeMemoryOverride({}));
  EXPECT_FALSE(fb::sysinfo::setFreeDiskOverride({}));
  EXPECT_EQ(globalOutputLog(), nullptr);
  EXPECT_FALSE(fb::setConsoleSink({}));
  EXPECT_EQ(&fb::mainRunLoop(), &loop());
  EXPECT_EQ(fb::ui::Window::screenSize(), fbtest::kStartScreenSize);
}

// The page-fault seam counts pages from its own installation, so a seam set by one test fails
// the first page of that test, whatever the tests before it wrote.
TEST_F(FreshStart, PageFaultSeamCountsFromItsInstallation) {
  setPageWriteFaultOverride([](std::int64_t page) -> std::optional<std::int32_t> {
    if (page == 1) return -1;
    return std::nullopt;
  });
  EXPECT_EQ(pageWriteFaultForNextPage(), -1);
  EXPECT_EQ(pageWriteFaultForNextPage(), std::nullopt);
  setPageWriteFaultOverride([](std::int64_t page) -> std::optional<std::int32_t> {
    if (page == 1) return -2;
    return std::nullopt;
  });
  EXPECT_EQ(pageWriteFaultForNextPage(), -2);
}

}  // namespace
