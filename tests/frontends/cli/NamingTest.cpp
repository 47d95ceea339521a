// The numbered names through the real program: existing files are skipped, never replaced;
// the counter passes five digits; a multi-page batch skips an existing name once.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "platform/image/ImageSource.h"

namespace e2e {
namespace {

using NamingTest = CliFixture;

TEST_F(NamingTest, ExistingFilesAreSkippedAndKept) {
  smallPages();
  // Seven pages against two taken numbers: pages one to six get 1 to 6, and the seventh passes
  // over 7 and 8 to land on 9.
  feeder({{"PageCount", std::int64_t(7)}});
  fbtest::writeFile(out_ + "/Scan_00007.jpg", "seven");
  fbtest::writeFile(out_ + "/Scan_00008.jpg", "eight");
  CliRun r = run("feederbench-cli-e2", {"format", "1", "folder", out_ + "/Scan", "scan", "state"});
  EXPECT_RAN(r);
  EXPECT_EQ(names(out_),
            (std::vector<std::string>{"Scan_00001.jpg", "Scan_00002.jpg", "Scan_00003.jpg",
                                      "Scan_00004.jpg", "Scan_00005.jpg", "Scan_00006.jpg",
                                      "Scan_00007.jpg", "Scan_00008.jpg", "Scan_00009.jpg"}));
  // The placeholders hold plain text instead of image data, so an overwrite would show in their
  // content even though the list of names stayed the same.
  EXPECT_EQ(fbtest::readFile(out_ + "/Scan_00007.jpg"), "seven");
  EXPECT_EQ(fbtest::readFile(out_ + "/Scan_00008.jpg"), "eight");
  EXPECT_TRUE(fb::image::ImageSource::open(out_ + "/Scan_00009.jpg"));
  auto state = r.lastState();
  EXPECT_EQ(state["fields"]["currentPage"], 10);
  // The page list holds the seven pages of this batch; the two files that were already there are
  // not added to it.
  EXPECT_EQ(state["fields"]["imageFilePath"].size(), 7u);
  EXPECT_EQ(state["fields"]["imageFilePath"].back(), out_ + "/Scan_00009.jpg");
}

TEST_F(NamingTest, CounterPastFiveDigitsGetsSixDigits) {
  smallPages();
  feeder({{"PageCount", std::int64_t(1)}});
  // 99999 names taken, so the first free counter is 100000.
  std::filesystem::create_directories(out_);
  char name[64];
  for (int i = 1; i <= 99999; ++i) {
    // The leading slash joins the name to out_. The width in %05d is a minimum, so 1 becomes 00001
    // and 100000 would keep its six digits. The extension is .bmp because the run below gives no
    // format and saves BMP.
    std::snprintf(name, sizeof name, "/Scan_%05d.bmp", i);
    // O_EXCL makes the call fail on a name that already exists, so every placeholder is new and
    // empty. Each descriptor is closed at once, as this many left open would exceed the process's
    // limit.
    int fd = ::open((out_ + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + "/Scan", "scan", "state"});
  EXPECT_RAN(r);
  auto page = fb::image::ImageSource::open(out_ + "/Scan_100000.bmp");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->propertiesAt(0)->pixelWidth, 400);
  // Still zero bytes long: the last five-digit name was passed over, not written to.
  EXPECT_EQ(std::filesystem::file_size(out_ + "/Scan_99999.bmp"), 0u);
  EXPECT_EQ(r.lastState()["fields"]["currentPage"], 100001);
}

TEST_F(NamingTest, MultiPageTiffSkipsAnExistingNameOnce) {
  smallPages();
  fbtest::writeFile(out_ + "/Scan_00001.tif", "older");
  CliRun r = run("feederbench-cli-e2", {"format", "6", "folder", out_ + "/Scan", "scan", "state"});
  EXPECT_RAN(r);
  EXPECT_EQ(names(out_), (std::vector<std::string>{"Scan_00001.tif", "Scan_00002.tif"}));
  EXPECT_EQ(fbtest::readFile(out_ + "/Scan_00001.tif"), "older");
  auto merged = fb::image::ImageSource::open(out_ + "/Scan_00002.tif");
  ASSERT_TRUE(merged);
  // No PageCount is set here, so the feeder delivers the three pages of the smallPages setup, all
  // merged into one file.
  EXPECT_EQ(merged->count(), 3u);
  auto state = r.lastState();
  // One skipped name, then one batch.
  EXPECT_EQ(state["fields"]["currentPage"], 3);
  // The saved file and the scaled copy in the scratch folder carry the same number, 2, though
  // their base names differ.
  EXPECT_EQ(state["globals"]["gBatchFilePath"], out_ + "/Scan_00002.tif");
  EXPECT_EQ(state["globals"]["gBatchScaledFilePath"], scratch() + "/Image_00002.tif");
}

// A preview-only batch saves no file, so it uses up no number of a multi-page format either.
TEST_F(NamingTest, APreviewBatchUsesUpNoNumber) {
  smallPages();
  for (const auto& [format, file] :
       {std::pair{"4", "Scan_00001.pdf"}, std::pair{"6", "Scan_00001.tif"}}) {
    SCOPED_TRACE(format);
    // A folder for each format keeps the first format's file out of the second's listing.
    const std::string folder = out_ + "/" + format;
    // Each "save" word flips saving: the first scan runs with it off, the second with it on. Had
    // the preview used a number, the file would be 00002 and the counter 3.
    CliRun r = run("feederbench-cli-e2", {"format", format, "folder", folder + "/Scan", "save",
                                          "scan", "save", "scan", "state"});
    EXPECT_RAN(r);
    EXPECT_EQ(names(folder), (std::vector<std::string>{file}));
    EXPECT_EQ(r.lastState()["fields"]["currentPage"], 2);
  }
}

TEST_F(NamingTest, MissingFoldersAreCreatedBeforeTheScan) {
  smallPages();
  const std::string deep = out_ + "/a/b/Invoice";
  CliRun r = run("feederbench-cli-e2", {"folder", deep, "scan", "state"});
  EXPECT_RAN(r);
  EXPECT_EQ(
      names(out_ + "/a/b"),
      (std::vector<std::string>{"Invoice_00001.bmp", "Invoice_00002.bmp", "Invoice_00003.bmp"}));
  auto fields = r.lastState()["fields"];
  EXPECT_EQ(fields["profileFolderName"], deep);
  // The text is split at its last slash: "Invoice" becomes the base name, and what precedes it is
  // the folder that gets created.
  EXPECT_EQ(fields["saveImageName"], "Invoice");
  EXPECT_EQ(fields["createFolerprofileFolderName"], out_ + "/a/b");
}

TEST_F(NamingTest, AFolderTextEndingInSlashNamesTheFolderWithBaseNameImage) {
  smallPages();
  feeder({{"PageCount", std::int64_t(1)}});
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + "/", "scan", "state"});
  EXPECT_RAN(r);
  EXPECT_EQ(names(out_), (std::vector<std::string>{"Image_00001.bmp"}));
}

TEST_F(NamingTest, AnEmptyFieldTakesTheRememberedFolderWhichStays) {
  smallPages();
  feeder({{"PageCount", std::int64_t(1)}});
  // The first run remembers the folder in the profile; the second clears the field.
  CliRun first = run("feederbench-cli-e2", {"folder", out_ + "/Kept", "quit"});
  EXPECT_RAN(first);
  CliRun r = run("feederbench-cli-e2", {"folder", "", "scan", "state"});
  EXPECT_RAN(r);
  // The remembered text ends in a base name, so the page lands in out_ as Kept_00001, not inside a
  // folder called Kept. The first run scanned nothing, which leaves number 1 free.
  EXPECT_EQ(names(out_), (std::vector<std::string>{"Kept_00001.bmp"}));
  auto state = r.lastState();
  EXPECT_EQ(state["fields"]["profileFolderName"], out_ + "/Kept");
  EXPECT_EQ(state["outlets"]["currentSaveFolder"]["text"], out_ + "/Kept");
}

}  // namespace
}  // namespace e2e
