// Pages that cannot be saved as they are, and a scratch file system too small for the batch:
// a page of which no row arrived fails with a console line (it is not saved all black), and a
// multi-page batch that does not fit the scratch folder is assembled in the output folder.
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "platform/image/ImageSource.h"

namespace e2e {
namespace {

class SmallDiskTest : public CliFixture {
 protected:
  void TearDown() override {
    if (mounted_) ::umount2((root_ + "/tmp").c_str(), MNT_DETACH);
  }
  // A file system of `bytes` (rounded up to whole pages) where the scratch folder lives.
  bool mountSmallScratch(std::uintmax_t bytes) {
    fs::remove_all(root_ + "/tmp");
    fs::create_directories(root_ + "/tmp");
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", (root_ + "/tmp").c_str(), "tmpfs", 0, options.c_str()) == 0;
    return mounted_;
  }
  static std::uintmax_t bytesIn(const std::string& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) total += entry.file_size();
    return total;
  }
  bool mounted_ = false;
};

TEST_F(SmallDiskTest, APageOfWhichNoRowArrivedIsNotSaved) {
  // 1-bit rows of 50 bytes padded by 64 KiB: not one row fits the page-sized receive buffer.
  smallPages(0);
  feeder({{"RowPadding", std::int64_t(65536)}});
  CliRun r = run("feederbench-cli-e2", {"format", "0", "folder", out_ + "/Scan", "scan", "state"});
  // Like any page that cannot be saved, it ends the batch with one alert.
  EXPECT_STATUS(r, 4);
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoSaveImage"}));
  EXPECT_TRUE(names(out_).empty());
  EXPECT_NE(r.err.find("no row of page 1 arrived"), std::string::npos) << r.err;
  EXPECT_EQ(r.lastState()["fields"]["imageFilePath"].size(), 0u);
}

TEST_F(SmallDiskTest, AMultiPageBatchTooLargeForTheScratchFolderIsAssembledInTheOutputFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  smallPages();
  feeder({{"PageCount", std::int64_t(6)}});
  // The same batch once with room everywhere, to learn its size.
  CliRun sized = run("feederbench-cli-e2", {"format", "4", "folder", out_ + "/Size", "scan"});
  EXPECT_RAN(sized);
  const std::uintmax_t pages = bytesIn(scratch() + "/MultiImage");
  ASSERT_GT(pages, 0u);
  fs::remove_all(out_);

  // Room for the pages, not for the pages and their assembled file beside them.
  ASSERT_TRUE(mountSmallScratch(pages + pages / 3 + 8 * 4096)) << "cannot mount a tmpfs";
  CliRun r = run("feederbench-cli-e2", {"format", "4", "folder", out_ + "/Scan", "scan", "state"});
  EXPECT_RAN(r);
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  ASSERT_EQ(names(out_), (std::vector<std::string>{"Scan_00001.pdf"}));
  auto pdf = fb::image::ImageSource::open(out_ + "/Scan_00001.pdf");
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->count(), 6u);
  EXPECT_EQ(r.lastState()["fields"]["imageFilePath"].size(), 6u);
}

}  // namespace
}  // namespace e2e
