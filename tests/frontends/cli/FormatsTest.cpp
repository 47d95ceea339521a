// Three pages scanned to each of the eight formats through the real program: the files' names
// and number, their pages, resolutions and sizes read back, and maker, model and producer in
// the edition that writes them (and not in edition 0).
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "output/MakeModel.h"
#include "output/PageFixtures.h"
#include "platform/image/ImageSource.h"
#include "platform/image/Metadata.h"

namespace e2e {
namespace {

constexpr const char* kModelName = "Zelvora Virtual Feeder";

struct FormatCase {
  std::string name;
  std::string program;
  int format;
  std::vector<std::string> files;  // in the save folder
  std::size_t pagesPerFile;
  std::optional<double> dpi;  // of every page as its file states it; nullopt: none stated
  double widthPixels;         // of every decoded page
  bool makeModel;             // Exif / TIFF maker and model written
  bool producer;              // the PDF producer names the scanner
  int counterAfter;           // currentPage after the batch
  // Test names and failure messages show the case by its name.
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class FormatTest : public CliFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, ThreePagesWrittenAsTheFormatSays) {
  const FormatCase& c = GetParam();
  smallPages();
  CliRun r = run(c.program,
                 {"format", std::to_string(c.format), "folder", out_ + "/Scan", "scan", "state"});
  EXPECT_RAN(r);
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  ASSERT_EQ(names(out_), c.files);

  const fb::image::MakeModel expected = splitMakeModel(kModelName);
  for (const std::string& file : c.files) {
    const std::string path = out_ + "/" + file;
    std::string error;
    auto source = fb::image::ImageSource::open(path, &error);
    ASSERT_TRUE(source) << file << ": " << error;
    ASSERT_EQ(source->count(), c.pagesPerFile) << file;
    for (std::size_t i = 0; i < source->count(); ++i) {
      auto props = source->propertiesAt(i);
      ASSERT_TRUE(props) << file << " page " << i;
      EXPECT_EQ(props->pixelWidth, c.widthPixels) << file << " page " << i;
      if (c.dpi) {
        ASSERT_TRUE(props->dpiWidth) << file << " page " << i;
        EXPECT_NEAR(*props->dpiWidth, *c.dpi, 0.5) << file << " page " << i;
        EXPECT_NEAR(*props->dpiHeight, *c.dpi, 0.5) << file << " page " << i;
      } else {
        EXPECT_FALSE(props->dpiWidth) << file;
      }
      if (c.makeModel) {
        EXPECT_EQ(props->make, expected.make) << file << " page " << i;
        EXPECT_EQ(props->model, expected.model) << file << " page " << i;
      } else {
        EXPECT_EQ(props->make, "") << file;
        EXPECT_EQ(props->model, "") << file;
      }
      EXPECT_TRUE(source->bitmapAt(i)) << file << " page " << i;
    }
    if (c.format == 3 || c.format == 4) {
      // The producer is the model of the split name ("Virtual Feeder") padded with zero bytes;
      // the whole scanner name appears nowhere.
      const std::string bytes = fbtest::readFile(path);
      const std::string producer = "(" + expected.model + std::string(1, '\0');
      EXPECT_EQ(bytes.find(producer) != std::string::npos, c.producer) << file;
      EXPECT_EQ(bytes.find(kModelName), std::string::npos) << file;
    }
  }

  nlohmann::json state = r.lastState();
  ASSERT_TRUE(state.is_object());
  EXPECT_EQ(state["fields"]["currentPage"], c.counterAfter);
  EXPECT_EQ(state["fields"]["profileFileformatSelect"], c.format);
  EXPECT_EQ(state["fields"]["mScanSetup"], 0);
  const auto& paths = state["fields"]["imageFilePath"];
  ASSERT_EQ(paths.size(), 3u);
  if (c.format == 4) {
    for (const auto& p : paths) EXPECT_EQ(p, out_ + "/" + c.files[0]);
  } else if (c.format == 6) {
    // The page list shows the merged scaled copy in the scratch folder, once per page.
    for (const auto& p : paths) EXPECT_EQ(p, scratch() + "/Image_00001.tif");
  } else {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(paths[i], out_ + "/" + c.files[i]);
  }
  EXPECT_TRUE(state["outlets"]["feederBenchToolbar_Scan"]["enabled"]);
}

std::vector<std::string> three(const std::string& extension) {
  return {"Scan_00001" + extension, "Scan_00002" + extension, "Scan_00003" + extension};
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTest,
    ::testing::Values(
        FormatCase{"BMP", "feederbench-cli-e2", 0, three(".bmp"), 1, 200, 400, false, false, 4},
        FormatCase{"JPEG", "feederbench-cli-e2", 1, three(".jpg"), 1, 200, 400, true, false, 4},
        FormatCase{"GIF", "feederbench-cli-e2", 2, three(".gif"), 1, std::nullopt, 400, false,
                   false, 4},
        // A PDF page is as large in points as its image: 400 pixels at 200 dpi, 144 points.
        FormatCase{"PDF", "feederbench-cli-e2", 3, three(".pdf"), 1, std::nullopt, 144, false, true,
                   4},
        FormatCase{"MultiPagePDF",
                   "feederbench-cli-e2",
                   4,
                   {"Scan_00001.pdf"},
                   3,
                   std::nullopt,
                   144,
                   false,
                   true,
                   2},
        FormatCase{"TIFF", "feederbench-cli-e2", 5, three(".tif"), 1, 200, 400, true, false, 4},
        FormatCase{"MultiPageTIFF",
                   "feederbench-cli-e2",
                   6,
                   {"Scan_00001.tif"},
                   3,
                   200,
                   400,
                   true,
                   false,
                   2},
        FormatCase{"PNG", "feederbench-cli-e5", 7, three(".png"), 1, 200, 400, false, false, 4},
        FormatCase{"JPEG_edition0", "feederbench-cli-e0", 1, three(".jpg"), 1, 200, 400, false,
                   false, 4},
        FormatCase{"TIFF_edition0", "feederbench-cli-e0", 5, three(".tif"), 1, 200, 400, false,
                   false, 4},
        FormatCase{"MultiPagePDF_edition0",
                   "feederbench-cli-e0",
                   4,
                   {"Scan_00001.pdf"},
                   3,
                   std::nullopt,
                   144,
                   false,
                   false,
                   2},
        // Outside editions 2 and 3 too the saved file states the scan's own resolution (the
        // page list's scaled copy alone is set to 300 dpi).
        FormatCase{"MultiPageTIFF_edition0",
                   "feederbench-cli-e0",
                   6,
                   {"Scan_00001.tif"},
                   3,
                   200,
                   400,
                   false,
                   false,
                   2}),
    [](const auto& info) { return info.param.name; });

using MakeModelTags = CliFixture;

// Make and Model are ASCII tags: an independent reader finds each ended by its zero byte.
TEST_F(MakeModelTags, IndependentReadersFindThemWellFormed) {
  smallPages();
  feeder({{"PageCount", std::int64_t(1)}});
  const bool tiffinfo = fbtest::haveTool("tiffinfo"), exiftool = fbtest::haveTool("exiftool");
  if (!tiffinfo && !exiftool) GTEST_SKIP() << "neither tiffinfo nor exiftool is installed";
  for (const auto& [format, file] : {std::pair{1, "Scan_00001.jpg"}, std::pair{5, "Scan_00001.tif"},
                                     std::pair{6, "Scan_00002.tif"}}) {
    SCOPED_TRACE(file);
    CliRun r = run("feederbench-cli-e2",
                   {"format", std::to_string(format), "folder", out_ + "/Scan", "scan"});
    EXPECT_RAN(r);
    const std::string path = out_ + "/" + file;
    ASSERT_TRUE(fs::exists(path));
    if (tiffinfo && format != 1) {
      auto info = fbtest::run("tiffinfo " + fbtest::quoted(path) + " 2>&1");
      ASSERT_TRUE(info);
      EXPECT_EQ(info->find("does not end in null byte"), std::string::npos) << *info;
      EXPECT_NE(info->find("Make: Zelvora"), std::string::npos) << *info;
      EXPECT_NE(info->find("Model: Virtual Feeder"), std::string::npos) << *info;
    }
    if (exiftool) {
      auto warnings =
          fbtest::run("exiftool -validate -warning -a -s -s -s " + fbtest::quoted(path) + " 2>&1");
      ASSERT_TRUE(warnings);
      EXPECT_EQ(warnings->find("ASCII"), std::string::npos) << *warnings;
      EXPECT_EQ(warnings->find("null"), std::string::npos) << *warnings;
    }
  }
}

using FormatList = CliFixture;

TEST_F(FormatList, PngIsNotOfferedInEditionTwo) {
  smallPages();
  CliRun listed = run("feederbench-cli-e2", {"state"});
  EXPECT_RAN(listed);
  EXPECT_EQ(listed.lastState()["formats"]["items"].size(), 7u);
  // Item 7 is not in the list, so asking for it is refused before anything is scanned.
  CliRun r = run("feederbench-cli-e2", {"format", "7", "folder", out_ + "/Scan", "scan"});
  EXPECT_STATUS(r, 2);
  EXPECT_TRUE(names(out_).empty());
}

}  // namespace
}  // namespace e2e
