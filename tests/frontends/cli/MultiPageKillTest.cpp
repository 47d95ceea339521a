// A multi-page TIFF batch killed before its file is assembled: the pages received so far stay in
// the scratch folder's batch folder, each a complete one-page TIFF with the scanner's maker and
// model (written with the page), for whoever recovers the batch; the output folder holds no part
// of the batch's file.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "output/MakeModel.h"
#include "platform/foundation/FileWrite.h"
#include "platform/image/ImageSource.h"

namespace e2e {
namespace {

using MultiPageKill = CliFixture;

// The finished page files of a folder (a writer's temporary is not one).
std::vector<std::string> pageFiles(const std::string& folder) {
  std::vector<std::string> pages;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (!fb::file::isTemporaryName(name)) pages.push_back(name);
  }
  return pages;
}

TEST_F(MultiPageKill, TheReceivedPagesStayInTheBatchFolder) {
  smallPages();
  feeder({{"PageCount", std::int64_t(40)}, {"StripDelayMs", std::int64_t(40)}});
  Started s = start("feederbench-cli-e2", {"format", "6", "folder", out_ + "/Scan", "scan"});
  const std::string batch = scratch() + "/MultiImage";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (pageFiles(batch).size() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(s.pid, SIGKILL);
  finish(s);

  const std::vector<std::string> pages = pageFiles(batch);
  ASSERT_GE(pages.size(), 2u);
  ASSERT_LT(pages.size(), 40u) << "the batch ended before it was killed";
  const fb::image::MakeModel expected = splitMakeModel("Zelvora Virtual Feeder");
  for (const std::string& name : pages) {
    SCOPED_TRACE(name);
    std::string error;
    auto source = fb::image::ImageSource::open(batch + "/" + name, &error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->format(), fb::image::Format::TIFF);
    ASSERT_EQ(source->count(), 1u);
    auto p = source->propertiesAt(0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixelWidth, 400);
    EXPECT_EQ(p->make, expected.make);
    EXPECT_EQ(p->model, expected.model);
    EXPECT_TRUE(source->bitmapAt(0));
  }
  // The scaled copy's folder names the same pages.
  EXPECT_GE(pageFiles(scratch() + "/MultiImage_Scale").size(), pages.size() - 1);
  for (const std::string& name : names(out_)) EXPECT_TRUE(fb::file::isTemporaryName(name)) << name;
}

}  // namespace
}  // namespace e2e
