// The preview-only page against the saved pages, through the real program: switching between
// preview-only and saving scans, the Fit Page and Actual Size commands after a preview batch,
// the save-folder field's enabled state, and a preview at the high-resolution cap. The page
// list must show every saved page with its caption and no preview page, and the preview page
// must never take a saved page's entry.
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"

namespace e2e {
namespace {

using nlohmann::json;

// One listed page as the page list holds it.
struct Listed {
  std::string path;
  std::string caption;
};

std::string numbered(const std::string& base, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "_%05d", number);
  return base + digits;
}

class PreviewPageFixture : public CliFixture {
 protected:
  void pages(std::int64_t count) {
    smallPages();
    feeder({{"PageCount", count}});
  }
  std::string previewPage() const { return scratch() + "/ZFB_image.bmp"; }

  // The entries a saving batch of `count` pages in `format` lists, its files numbered from
  // `first`: one file per page for format 1, one file holding every page for formats 4 and 6
  // (format 6 lists the batch's scaled copy in the scratch folder).
  std::vector<Listed> batch(int format, int count, int first) const {
    std::vector<Listed> result;
    for (int i = 0; i < count; ++i) {
      if (format == 1) {
        const std::string name = numbered("Scan", first + i);
        result.push_back({out_ + "/" + name + ".jpg", name});
        continue;
      }
      const std::string name = numbered(format == 4 ? "Scan" : "Image", first);
      const std::string path =
          format == 4 ? out_ + "/" + name + ".pdf" : scratch() + "/" + name + ".tif";
      result.push_back({path, count == 1 ? name : name + "(" + std::to_string(i + 1) + ")"});
    }
    return result;
  }

  // The page-path list, the records with their captions and the rows: the saved pages, all
  // shown, and after them the preview page, hidden, when `previewLast`.
  void expectListed(const json& state, const std::vector<Listed>& saved, bool previewLast) {
    json paths = json::array();
    for (const Listed& page : saved) paths.push_back(page.path);
    if (previewLast) paths.push_back(previewPage());
    EXPECT_EQ(state["fields"]["imageFilePath"], paths);
    EXPECT_EQ(state["fields"]["nonFileSaveImageInTempFolder"], previewLast);
    EXPECT_EQ(state["globals"]["iNextImage"], paths.size());

    const json& records = state["pages"];
    ASSERT_EQ(records.size(), paths.size()) << records.dump(1);
    for (std::size_t i = 0; i < saved.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i));
      EXPECT_EQ(records[i]["path"], saved[i].path);
      EXPECT_EQ(records[i]["caption"], saved[i].caption);
      EXPECT_EQ(records[i]["shown"], true);
    }
    if (previewLast) {
      EXPECT_EQ(records.back()["caption"], "ZFB_image");
      EXPECT_EQ(records.back()["shown"], false);
    }
    EXPECT_EQ(state["outlets"]["_tableViewMain"]["rows"], saved.size());
  }

  // The preview holds page `index` of `path`, decoded.
  static void expectPreview(const json& state, const std::string& path, int index = 0) {
    EXPECT_EQ(state["preview"]["path"], path);
    EXPECT_EQ(state["preview"]["imageIndex"], index);
    EXPECT_EQ(state["preview"]["loaded"], true);
  }

  // Every control is usable, the format list and the save-folder field only when `editable`.
  static void expectControls(const json& state, bool editable) {
    const json& o = state["outlets"];
    EXPECT_EQ(o["feederBenchToolbar_CurrentForder"]["enabled"], editable);
    EXPECT_EQ(o["currentSaveFolder"]["enabled"], editable);
    EXPECT_EQ(o["feederBenchToolbar_FileFormatsCombox"]["enabled"], editable);
    for (const char* item :
         {"feederBenchToolbar_Setup", "feederBenchToolbar_Scan", "feederBenchToolbar_FileFormat",
          "feederBenchToolbar_FolderSelect", "feederBenchToolbar_OpenDlg",
          "feederBenchToolbar_FitPage", "feederBenchToolbar_ActualPage", "fileMenuItem"}) {
      EXPECT_EQ(o[item]["enabled"], true) << item;
    }
  }

  static std::vector<Listed> joined(std::vector<Listed> a, const std::vector<Listed>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

struct ListCase {
  std::string name;
  int format;
  int pages;  // per scan
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

const auto kListCases =
    ::testing::Values(ListCase{"Jpeg", 1, 3}, ListCase{"JpegOnePage", 1, 1},
                      ListCase{"MultiPagePdf", 4, 3}, ListCase{"MultiPagePdfOnePage", 4, 1},
                      ListCase{"MultiPageTiff", 6, 3}, ListCase{"MultiPageTiffOnePage", 6, 1});

class PreviewThenSave : public PreviewPageFixture,
                        public ::testing::WithParamInterface<ListCase> {};

// Save off, Scan, Save on, Scan: the saved batch is listed from its first page on, and the
// preview page, gone from the page-path list, is gone from the records too.
TEST_P(PreviewThenSave, TheSavedBatchIsListedInFull) {
  const ListCase& c = GetParam();
  pages(c.pages);
  CliRun r =
      run("feederbench-cli-e2", {"folder", out_ + "/Scan", "format", std::to_string(c.format),
                                 "save", "scan", "state", "save", "scan", "state"});
  EXPECT_RAN(r);
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  auto states = r.states();
  ASSERT_EQ(states.size(), 2u);

  const json& previewing = states[0];
  expectListed(previewing, {}, true);
  expectPreview(previewing, previewPage());
  EXPECT_EQ(previewing["preview"]["pixels"], json::array({400, 500}));
  expectControls(previewing, false);

  const int first = previewing["fields"]["currentPage"];
  const json& saved = states[1];
  expectListed(saved, batch(c.format, c.pages, first), false);
  expectControls(saved, true);
  // The listed files are the ones in the folder.
  EXPECT_EQ(names(out_).size(), c.format == 1 ? static_cast<std::size_t>(c.pages) : 1u);
}

INSTANTIATE_TEST_SUITE_P(Formats, PreviewThenSave, kListCases,
                         [](const auto& info) { return info.param.name; });

struct DisplayCase {
  std::string name;
  int format;
  int pages;
  bool fitPage;  // Fit Page after the selection (from actual size); else Actual Size
  friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }
};

class SelectAfterPreview : public PreviewPageFixture,
                           public ::testing::WithParamInterface<DisplayCase> {};

// Scan, Save off, Scan, Save on, a row selected, then the other display mode: the preview page
// leaves with its record, so no extra row appears, now or after the next scan.
TEST_P(SelectAfterPreview, NoPreviewRowAppears) {
  const DisplayCase& c = GetParam();
  pages(c.pages);
  std::vector<std::string> words = {"folder", out_ + "/Scan", "format", std::to_string(c.format),
                                    "scan"};
  // Fit Page acts only from actual size, and Actual Size only on a selection.
  if (c.fitPage) words.insert(words.end(), {"select", "1", "actual"});
  const std::string command = c.fitPage ? "fit" : "actual";
  const std::string back = c.fitPage ? "actual" : "fit";
  words.insert(words.end(), {"save", "scan", "save", "select", "0", command, "state", back, "state",
                             "scan", "state"});
  CliRun r = run("feederbench-cli-e2", words);
  EXPECT_RAN(r);
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  auto states = r.states();
  ASSERT_EQ(states.size(), 3u);

  const std::vector<Listed> first = batch(c.format, c.pages, 1);
  const json& switched = states[0];
  expectListed(switched, first, false);
  expectPreview(switched, first[0].path);
  EXPECT_EQ(switched["preview"]["mode"], c.fitPage ? 1 : 2);
  EXPECT_EQ(switched["fields"]["_selectedRaw"], 0);
  expectControls(switched, true);

  // The other mode: the same rows, the same page.
  const json& switchedBack = states[1];
  expectListed(switchedBack, first, false);
  expectPreview(switchedBack, first[0].path);
  EXPECT_EQ(switchedBack["preview"]["mode"], c.fitPage ? 2 : 1);

  // The next saving batch follows the first one directly.
  const int next = switchedBack["fields"]["currentPage"];
  expectListed(states[2], joined(first, batch(c.format, c.pages, next)), false);
  expectControls(states[2], true);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SelectAfterPreview,
    ::testing::Values(DisplayCase{"JpegActualSize", 1, 3, false},
                      DisplayCase{"JpegFitPage", 1, 3, true},
                      DisplayCase{"JpegOnePageActualSize", 1, 1, false},
                      DisplayCase{"MultiPagePdfActualSize", 4, 3, false},
                      DisplayCase{"MultiPagePdfFitPage", 4, 3, true},
                      DisplayCase{"MultiPagePdfOnePageActualSize", 4, 1, false},
                      DisplayCase{"MultiPageTiffFitPage", 6, 3, true},
                      DisplayCase{"MultiPageTiffOnePageActualSize", 6, 1, false}),
    [](const auto& info) { return info.param.name; });

// Without a selection the preview page stays the page shown, hidden from the rows, until the
// first saved page takes its place.
TEST_F(PreviewPageFixture, ActualSizeWithoutASelectionKeepsShowingThePreviewPage) {
  pages(2);
  CliRun r = run("feederbench-cli-e2", {"folder", out_ + "/Scan", "format", "1", "scan", "save",
                                        "scan", "save", "actual", "state", "scan", "state"});
  EXPECT_RAN(r);
  auto states = r.states();
  ASSERT_EQ(states.size(), 2u);
  const std::vector<Listed> first = batch(1, 2, 1);
  expectListed(states[0], first, true);
  expectPreview(states[0], previewPage());
  EXPECT_EQ(states[0]["preview"]["mode"], 2);
  expectListed(states[1], joined(first, batch(1, 2, 3)), false);
}

struct ControlsCase {
  std::string name;
  std::vector<std::string> words;
  bool editable;  // the format list and the save-folder field
  friend void PrintTo(const ControlsCase& c, std::ostream* os) { *os << c.name; }
};

class SaveFieldEnabled : public PreviewPageFixture,
                         public ::testing::WithParamInterface<ControlsCase> {};

// The format list and the save-folder field (its toolbar item and the field itself) are
// editable exactly while saving is on, whatever scans came before the last switch.
TEST_P(SaveFieldEnabled, FollowsTheSaveModeAtOnce) {
  const ControlsCase& c = GetParam();
  pages(1);
  std::vector<std::string> words = {"folder", out_ + "/Scan"};
  words.insert(words.end(), c.words.begin(), c.words.end());
  words.push_back("state");
  CliRun r = run("feederbench-cli-e2", words);
  EXPECT_RAN(r);
  expectControls(r.lastState(), c.editable);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SaveFieldEnabled,
    ::testing::Values(
        ControlsCase{"PreviewScanThenSavingOn", {"save", "scan", "save"}, true},
        ControlsCase{
            "MultiPagePdfPreviewScanThenSavingOn", {"format", "4", "save", "scan", "save"}, true},
        ControlsCase{
            "MultiPageTiffPreviewScanThenSavingOn", {"format", "6", "save", "scan", "save"}, true},
        ControlsCase{"PreviewScan", {"save", "scan"}, false},
        ControlsCase{"SavingOffAfterAScan", {"scan", "save"}, false},
        ControlsCase{"SavingOffAndOnWithoutAScan", {"save", "save"}, true},
        ControlsCase{"SavingOnAndOffTwice", {"save", "scan", "save", "save"}, false},
        ControlsCase{"SavingScanAfterAPreviewScan", {"save", "scan", "save", "scan"}, true}),
    [](const auto& info) { return info.param.name; });

struct CapCase {
  std::string name;
  int format;
  int pages;  // per scan
  int scans;  // saving scans that list the 50 pages
  friend void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }
};

class PreviewAtTheCap : public PreviewPageFixture, public ::testing::WithParamInterface<CapCase> {};

// 50 high-resolution pages listed (the cap reached): a preview scan shows the page just
// scanned and no saved entry is replaced; the next saving scan is over the cap, so it is left
// out with the alert, and the list is again the 50 saved pages.
TEST_P(PreviewAtTheCap, ThePreviewShowsTheNewPageAndKeepsTheSavedEntries) {
  const CapCase& c = GetParam();
  feeder({{"ImageWidth", std::int64_t(120)},
          {"ImageLength", std::int64_t(160)},
          {"XResolution", 301.0},
          {"YResolution", 301.0},
          {"PixelType", std::int64_t(2)},
          {"PageCount", std::int64_t(c.pages)}});
  std::vector<std::string> words = {"folder", out_ + "/Scan", "format", std::to_string(c.format)};
  for (int i = 0; i < c.scans; ++i) words.push_back("scan");
  for (const char* w : {"state", "save", "scan", "state", "save", "scan", "state"})
    words.push_back(w);
  CliRun r = run("feederbench-cli-e2", words);
  EXPECT_RAN(r);
  EXPECT_EQ(r.alerts(), std::vector<std::string>{"NoDisplayImage"}) << r.out;
  auto states = r.states();
  ASSERT_EQ(states.size(), 3u);

  std::vector<Listed> listed;
  const json& full = states[0];
  for (const json& record : full["pages"])
    listed.push_back({record["path"].get<std::string>(), record["caption"].get<std::string>()});
  ASSERT_EQ(listed.size(), 50u);
  EXPECT_EQ(full["globals"]["gHighResolutionPageCount"], 50);
  expectListed(full, listed, false);

  const json& previewing = states[1];
  expectListed(previewing, listed, true);
  expectPreview(previewing, previewPage());
  EXPECT_EQ(previewing["preview"]["pixels"], json::array({120, 160}));
  EXPECT_EQ(previewing["globals"]["gHighResolutionPageCount"], 50);

  const json& over = states[2];
  expectListed(over, listed, false);
  EXPECT_EQ(over["globals"]["gHighResolutionPageCount"], 50);
  expectControls(over, true);
}

INSTANTIATE_TEST_SUITE_P(Formats, PreviewAtTheCap,
                         ::testing::Values(CapCase{"Jpeg", 1, 25, 2},
                                           CapCase{"JpegOneBatch", 1, 50, 1},
                                           CapCase{"JpegOnePageScans", 1, 1, 50},
                                           CapCase{"MultiPagePdf", 4, 25, 2},
                                           CapCase{"MultiPageTiff", 6, 25, 2}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
