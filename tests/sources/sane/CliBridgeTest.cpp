// The SANE bridge as the only source of the real feederbench-cli, against SANE's test device in
// a private configuration: three-page feeder batches at 300 dpi in colour, grey and line art
// into multi-page TIFF (every page equal to scanimage's) and multi-page PDF; a batch cut short,
// an empty feeder, a jammed sheet, and the source's setup.

#include <gtest/gtest.h>

#include <cstdlib>

#include "SaneTestDevice.h"
#include "frontends/cli/CliFixture.h"
#include "platform/image/ImageSource.h"

namespace {

namespace fs = std::filesystem;
using fb::plist::Dictionary;
using fbtest::RowsImage;

constexpr const char* kSaneBundle = "Zelvora SANE Bridge.ds";
constexpr const char* kProgram = "feederbench-cli-e2";

class CliBridge : public e2e::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    // The bridge alone: the program takes it without asking.
    fs::remove_all(sources_ + "/" + e2e::kFeederBundle);
    fbtest::copyBundleInto(sources_, FB_TEST_SANE_BUNDLE, kSaneBundle);
    fbtest::writeFile(tmp_.file("lsan.supp"), "leak:libsane-test.so\n");
  }

  void bridge(const Dictionary& defaults) {
    fbtest::writeSourceDefaults(sources_ + "/" + kSaneBundle, defaults);
  }

  // The program with the private SANE configuration and the test device's fixes preloaded
  // (DeferredCancel.cpp, HoldTestBackend.cpp).
  e2e::CliRun scan(const std::vector<std::string>& words,
                   std::map<std::string, std::string> env = {}) {
    // These assignments win over entries of the same name that a caller passes in env.
    env["SANE_CONFIG_DIR"] = fbtest::SaneTestConfig::configDir();
    env["LD_PRELOAD"] = FB_TEST_SANE_DEFERRED_CANCEL;
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The options already set are kept and the new one is joined with a colon: "a=1" becomes
    // "a=1:verify_asan_link_order=0". The preloaded library comes ahead of the sanitizer's
    // runtime, which would otherwise refuse to start.
    env["ASAN_OPTIONS"] =
        std::string(asan ? asan : "") + (asan ? ":" : "") + "verify_asan_link_order=0";
    env["LSAN_OPTIONS"] = "suppressions=" + tmp_.file("lsan.supp");
    return run(kProgram, words, env);
  }

  std::vector<std::string> filesEndingIn(const std::string& extension) {
    std::vector<std::string> out;
    for (const std::string& name : names(out_))
      if (name.size() > extension.size() &&
          name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        out.push_back(out_ + "/" + name);
    return out;
  }

  fbtest::SaneTestConfig config_;
};

// Describes one scan twice, as settings for the bridge and as arguments for scanimage. Both must
// ask for the same picture, or the pixel comparison fails.
struct Mode {
  const char* name;
  Dictionary settings;
  std::vector<std::string> scanimage;
  int bitsPerPixel;
};

// The limit of 3 is needed because the test device's feeder holds ten sheets.
const Dictionary kFeeder{{"Source", "Automatic Document Feeder"},
                         {"Resolution", 300},
                         {"PaperSize", "A4"},
                         {"PageLimit", 3}};

// Keys in the second dictionary win, and nested ones are not merged: a new DeviceOptions replaces
// the old one whole.
Dictionary with(Dictionary base, const Dictionary& more) {
  for (const auto& [k, v] : more) base[k] = v;
  return base;
}

// The 210 by 297 millimetre area and the 300 dpi mirror the A4 size and resolution in kFeeder;
// change them together.
std::vector<std::string> scanimageArgs(std::vector<std::string> mode) {
  std::vector<std::string> args = {"--source",     "Automatic Document Feeder",
                                   "--resolution", "300",
                                   "-l",           "0",
                                   "-t",           "0",
                                   "-x",           "210",
                                   "-y",           "297"};
  args.insert(args.end(), mode.begin(), mode.end());
  return args;
}

// The order counts: later tests take the grey entry as kModes[1]. Line art is asked for as Gray
// with depth 1, on both sides.
const Mode kModes[] = {
    {"colour",
     with(kFeeder,
          {{"Mode", "Color"}, {"DeviceOptions", Dictionary{{"test-picture", "Color pattern"}}}}),
     scanimageArgs({"--mode", "Color", "--test-picture", "Color pattern"}), 24},
    {"grey",
     with(kFeeder, {{"Mode", "Gray"},
                    {"Depth", 8},
                    {"DeviceOptions", Dictionary{{"test-picture", "Color pattern"}}}}),
     scanimageArgs({"--mode", "Gray", "--depth", "8", "--test-picture", "Color pattern"}), 8},
    {"line art",
     with(
         kFeeder,
         {{"Mode", "Gray"}, {"Depth", 1}, {"DeviceOptions", Dictionary{{"test-picture", "Grid"}}}}),
     scanimageArgs({"--mode", "Gray", "--depth", "1", "--test-picture", "Grid"}), 1},
};

}  // namespace

TEST_F(CliBridge, ThreeSheetsIntoAMultiPageTiffEqualToScanimage) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.name);
    // Files from the previous mode would otherwise be counted with this one's.
    fs::remove_all(out_);
    bridge(m.settings);
    e2e::CliRun r = scan({"format", "6", "folder", out_ + "/Scan", "scan", "state"});
    EXPECT_RAN(r);
    EXPECT_TRUE(r.alerts().empty()) << r.out;
    const std::vector<std::string> tiffs = filesEndingIn(".tif");
    ASSERT_EQ(tiffs.size(), 1u) << "one file for the batch";

    std::string log;
    // scanimage scans the same three sheets by itself, so the reference pages do not pass through
    // the bridge.
    std::vector<std::string> theirs = fbtest::runScanimage(
        config_, m.scanimage, config_.dir().file(std::string("scanimage-") + m.name), 3, &log);
    ASSERT_EQ(theirs.size(), 3u) << log;

    std::string error;
    auto source = fb::image::ImageSource::open(tiffs[0], &error);
    ASSERT_TRUE(source) << error;
    ASSERT_EQ(source->count(), 3u);
    for (std::size_t page = 0; page < 3; ++page) {
      SCOPED_TRACE("page " + std::to_string(page + 1));
      auto expected = fbtest::readPnm(theirs[page], &error);
      ASSERT_TRUE(expected) << error;
      auto props = source->propertiesAt(page);
      ASSERT_TRUE(props);
      EXPECT_NEAR(props->dpiWidth.value_or(0), 300, 0.5);
      auto bitmap = source->bitmapAt(page, &error);
      ASSERT_TRUE(bitmap) << error;
      ASSERT_EQ(bitmap->pixelsWide(), expected->width);
      ASSERT_EQ(bitmap->pixelsHigh(), expected->height);
      ASSERT_EQ(bitmap->bitsPerPixel(), m.bitsPerPixel);
      // The row length comes from the reference page: at 2480 pixels it is 7440 bytes in colour,
      // 2480 in grey and 310 in line art.
      const std::size_t line = expected->bytes.size() / static_cast<std::size_t>(expected->height);
      // Differing rows are counted and reported once, since an assertion per row could print
      // thousands of failures.
      std::int64_t differing = 0;
      for (std::int64_t y = 0; y < expected->height; ++y)
        if (!std::equal(bitmap->row(y), bitmap->row(y) + line,
                        expected->bytes.begin() + y * static_cast<std::int64_t>(line)))
          ++differing;
      EXPECT_EQ(differing, 0) << "rows whose pixels differ from scanimage's";
    }
  }
}

TEST_F(CliBridge, ThreeSheetsIntoAMultiPagePdf) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.name);
    fs::remove_all(out_);
    bridge(m.settings);
    e2e::CliRun r = scan({"format", "4", "folder", out_ + "/Scan", "scan"});
    EXPECT_RAN(r);
    EXPECT_TRUE(r.alerts().empty()) << r.out;
    const std::vector<std::string> pdfs = filesEndingIn(".pdf");
    ASSERT_EQ(pdfs.size(), 1u);
    auto source = fb::image::ImageSource::open(pdfs[0]);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->count(), 3u);
    for (std::size_t page = 0; page < 3; ++page) {
      // For a PDF the page size is in points, 72 to the inch, and not in scanned pixels.
      auto props = source->propertiesAt(page);
      ASSERT_TRUE(props);
      // 2480 × 3507 pixels at 300 dpi: 595.2 × 841.7 points.
      EXPECT_NEAR(props->pixelWidth, 595, 1) << "page " << page + 1;
      EXPECT_NEAR(props->pixelHeight, 842, 1) << "page " << page + 1;
    }
    // The raw file is searched for the text; the bracket is how PDF opens a literal string.
    EXPECT_NE(fbtest::readFile(pdfs[0]).find("(SANE Bridge"), std::string::npos)
        << "the producer names the scanner's model";
  }
}

TEST_F(CliBridge, ABatchCutShortEndsCleanlyAndTheNextScanStartsAfresh) {
  // The second page cannot be saved: the program stops before the third and resets the source,
  // which cancels the sheet in the device. Every Scan opens SANE afresh, so the test device's
  // feeder is full again for the next one.
  bridge(with(kModes[1].settings, {{"PageLimit", 0}, {"Resolution", 50}}));
  // Both scans run in one process, so the second also shows that the first left nothing behind in
  // the program or the source.
  e2e::CliRun r = scan({"format", "0", "folder", out_ + "/Scan", "scan", "state", "scan", "state"},
                       {{"FEEDERBENCH_TEST_PAGE_FAULTS", "2:-1"}});
  EXPECT_STATUS(r, 4);  // a page was not saved
  // The failed page's alert ends the batch: no lack of memory is claimed for the next page.
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NoSaveImage"}));
  auto states = r.states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["fields"]["imageFilePath"].size(), 1u) << "page 1 only";
  EXPECT_EQ(states[0]["fields"]["mScanSetup"], 0);
  // The list of paths grows across scans: one page from the first and ten from the second make 11.
  EXPECT_EQ(states[1]["fields"]["imageFilePath"].size(), 11u) << "and the ten of the next Scan";
  EXPECT_EQ(filesEndingIn(".bmp").size(), 11u);
}

TEST_F(CliBridge, TheFeederEndsABatchAndAJammedSheetIsSaidNothingSavedIsLost) {
  bridge(with(kModes[1].settings, {{"PageLimit", 0}, {"Resolution", 50}}));
  e2e::CliRun full = scan({"format", "0", "folder", out_ + "/Scan", "scan", "state"});
  EXPECT_RAN(full);
  EXPECT_TRUE(full.alerts().empty()) << full.out;
  EXPECT_EQ(filesEndingIn(".bmp").size(), 10u) << "the test device's feeder holds ten sheets";
  EXPECT_NE(full.err.find("the feeder is empty after 10 pages"), std::string::npos) << full.err;
  EXPECT_EQ(full.lastState()["fields"]["mScanSetup"], 0) << "the program is idle again";

  bridge(with(kModes[1].settings,
              {{"Resolution", 50},
               {"DeviceOptions", Dictionary{{"read-return-value", "SANE_STATUS_JAMMED"}}}}));
  e2e::CliRun jammed = scan({"format", "0", "folder", out_ + "/Scan", "scan", "state"});
  // The scanner would not start the Scan: a script hears "no scanner", not "all saved".
  EXPECT_STATUS(jammed, 3);
  EXPECT_NE(jammed.err.find("The paper is jammed in the feeder."), std::string::npos) << jammed.err;
  EXPECT_EQ(jammed.lastState()["fields"]["mScanSetup"], 0);
  EXPECT_TRUE(jammed.alerts().empty()) << "a source that cannot be enabled is no alert";
  // A sheet that jams as it is fed is no page; the ten pages before are untouched.
  EXPECT_EQ(filesEndingIn(".bmp").size(), 10u);
}

// Nothing is scanned: the run opens the source's setup and then prints the state.
TEST_F(CliBridge, TheSourcesSetupChangesTheProgramsLanguage) {
  bridge(with(kModes[1].settings, {{"SetupLanguage", 5}, {"SetupCloseMessage", "ok"}}));
  e2e::CliRun r = scan({"setup", "state"});
  EXPECT_RAN(r);
  EXPECT_EQ(r.lastState()["fields"]["profileLanguage"], 5);
  // The number shows that the program took over the source's language; the title shows that its
  // own menu changed within the same run.
  EXPECT_EQ(r.lastState()["outlets"]["fileScan"]["title"], "Scannen");
}
