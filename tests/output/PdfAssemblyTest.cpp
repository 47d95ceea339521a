#include "output/PdfAssembly.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "output/FakeOutputServices.h"
#include "output/LocaleScope.h"
#include "output/PageFixtures.h"
#include "output/RasterEncoder.h"
#include "platform/foundation/Console.h"
#include "platform/pdf/PdfDocument.h"
#include "support/TempDir.h"

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool contains(const std::string& haystack, const std::string& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

class PdfAssembly : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(batch); }

  // A page as the save dispatcher writes it: JPEG by the raster encoder into the batch folder.
  std::string addJpegPage(const std::string& name, std::int64_t width, std::int64_t height,
                          int resolution, int bpp = 8) {
    auto image = fbtest::makeImage(width, height, bpp, static_cast<int>(width));
    std::string path = batch + "/" + name;
    EXPECT_EQ(saveAsJpegWithName(services, image, kImageTypeJPEG, path, dir.str(), resolution), 1);
    return path;
  }

  std::vector<fb::pdf::PageSize> pageSizes(const std::string& path) {
    std::string error;
    auto sizes = fb::pdf::readPageSizes(path, &error);
    EXPECT_TRUE(sizes) << error;
    return sizes ? *sizes : std::vector<fb::pdf::PageSize>{};
  }

  void expectPages(const std::string& path, const std::vector<std::pair<double, double>>& sizes) {
    auto read = pageSizes(path);
    ASSERT_EQ(read.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      EXPECT_DOUBLE_EQ(read[i].width, sizes[i].first) << "page " << i + 1;
      EXPECT_DOUBLE_EQ(read[i].height, sizes[i].second) << "page " << i + 1;
    }
  }

  fbtest::TempDir dir;
  fbtest::FakeOutputServices services{dir.str()};
  std::string batch = services.paths().multiImageFolder();
  std::string batchUrl = batch + "/";
};

TEST_F(PdfAssembly, MultiPagePdfInNameOrderWithEachPageSizeFromItsJpeg) {
  std::string p10 = addJpegPage("Image_00010.jpg", 1000, 500, 100);     // 720 × 360
  std::string p1 = addJpegPage("Image_00001.jpg", 1700, 2200, 200);     // 612 × 792
  std::string p2 = addJpegPage("Image_00002.jpg", 2480, 3508, 300, 1);  // 596 × 842

  ASSERT_EQ(CreateMPDF(services, batchUrl), 1);
  const std::string pdf = services.paths().tmpImagePdf();
  expectPages(pdf, {{612, 792}, {596, 842}, {720, 360}});

  // Each page holds its JPEG file exactly as written: nothing is encoded again.
  std::string file = fbtest::readFile(pdf);
  for (const std::string& page : {p1, p2, p10}) EXPECT_TRUE(contains(file, fbtest::readFile(page)));

  if (!fbtest::haveTool("qpdf") || !fbtest::haveTool("pdfinfo")) GTEST_SKIP();
  EXPECT_TRUE(fbtest::run("qpdf --check " + fbtest::quoted(pdf) + " >/dev/null"));
  auto info = fbtest::run("pdfinfo -f 1 -l 3 " + fbtest::quoted(pdf));
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("Page    1 size:  612 x 792 pts"), std::string::npos) << *info;
  EXPECT_NE(info->find("Page    2 size:  596 x 842 pts"), std::string::npos) << *info;
  EXPECT_NE(info->find("Page    3 size:  720 x 360 pts"), std::string::npos) << *info;
}

TEST_F(PdfAssembly, StrayEntriesAreSkippedWithoutLeavingAGap) {
  addJpegPage("Image_00001.jpg", 170, 220, 20);  // 612 × 792
  addJpegPage("Image_00003.jpg", 100, 100, 72);  // 100 × 100
  fbtest::writeFile(batch + "/.DS_Store", std::string("\0\0\0\1Bud1", 8));
  fbtest::writeFile(batch + "/Image_00002.txt", "notes, not a page");
  std::filesystem::create_directory(batch + "/Image_00002.dir");
  // A JPEG cut inside its header does not decode.
  std::string cut = fbtest::readFile(addJpegPage("Image_00004.jpg", 50, 50, 72)).substr(0, 40);
  fbtest::writeFile(batch + "/Image_00004.jpg", cut);

  ASSERT_EQ(CreateMPDF(services, batchUrl), 1);
  expectPages(services.paths().tmpImagePdf(), {{612, 792}, {100, 100}});
}

TEST_F(PdfAssembly, OtherImageFormatsBecomeLosslessPages) {
  auto image = fbtest::makeImage(300, 150, 1);
  ASSERT_EQ(saveAsJpegWithName(services, image, kImageTypePNG, batch + "/Image_00001.png",
                               dir.str(), 150),
            1);
  ASSERT_EQ(CreateMPDF(services, batchUrl), 1);
  expectPages(services.paths().tmpImagePdf(), {{144, 72}});
  EXPECT_TRUE(contains(fbtest::readFile(services.paths().tmpImagePdf()), "/FlateDecode"));
}

TEST_F(PdfAssembly, OnePagePdfAtTheFinalPath) {
  addJpegPage("Image_00001.jpg", 1700, 2200, 200);
  const std::string out = dir.file("Scan_00001.pdf");
  ASSERT_EQ(CreatePDF(services, batchUrl, out), 1);
  expectPages(out, {{612, 792}});
  EXPECT_FALSE(exists(services.paths().tmpImagePdf()));
  // The producer layout the rewrite relies on.
  std::string file = fbtest::readFile(out);
  EXPECT_TRUE(contains(file, " 0 obj\n(" + std::string(fb::pdf::kDefaultProducer) + ")"));
}

TEST_F(PdfAssembly, EmptyOrStrayOnlyFolders) {
  const struct {
    const char* name;
    bool stray;
  } cases[] = {{"empty", false}, {"only a stray file", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(batch);
    std::filesystem::create_directories(batch);
    if (c.stray) fbtest::writeFile(batch + "/.hidden", "x");

    // A document without pages is no saved page: the one-page assembler writes nothing.
    const std::string out = dir.file("Scan_00002.pdf");
    EXPECT_EQ(CreatePDF(services, batchUrl, out), -1);
    EXPECT_FALSE(exists(out));

    // The multi-page assembler writes nothing and succeeds.
    EXPECT_EQ(CreateMPDF(services, batchUrl), 1);
    EXPECT_FALSE(exists(services.paths().tmpImagePdf()));
  }
  // A folder that does not exist lists nothing either.
  EXPECT_EQ(CreateMPDF(services, dir.file("missing/")), 1);
  EXPECT_EQ(services.memoryAlerts, 0);
}

// A page too large for the decoder (or otherwise undecodable) leaves the document without
// pages: neither assembler then writes a file or reports one as written.
TEST_F(PdfAssembly, PagesThatNoneDecodeAreNoDocument) {
  fbtest::writeFile(batch + "/Image_00001.jpg", "not a jpeg at all");
  const std::string out = dir.file("Scan_00003.pdf");
  EXPECT_EQ(CreatePDF(services, batchUrl, out), -1);
  EXPECT_FALSE(exists(out));
  EXPECT_EQ(CreateMPDF(services, batchUrl), -1);
  EXPECT_FALSE(exists(services.paths().tmpImagePdf()));
  EXPECT_EQ(services.memoryAlerts, 0);
}

// A folder that cannot take the file is no call to free space: -1, not -2.
TEST_F(PdfAssembly, AWriteThatFailsOtherThanForSpaceGivesMinusOne) {
  addJpegPage("Image_00001.jpg", 100, 100, 72);
  EXPECT_EQ(CreatePDF(services, batchUrl, dir.file("no/such/folder/Scan.pdf")), -1);

  // The pages are elsewhere and the scratch folder meant to hold TmpImage.pdf is gone.
  fbtest::TempDir other;
  std::filesystem::copy(batch, other.path() / "MultiImage");
  std::filesystem::remove_all(services.paths().scratchFolder);
  EXPECT_EQ(CreateMPDF(services, (other.path() / "MultiImage/").string()), -1);
  EXPECT_FALSE(exists(services.paths().tmpImagePdf()));
  EXPECT_EQ(services.memoryAlerts, 0);
}

TEST_F(PdfAssembly, WrittenBytesIgnoreACommaDecimalLocale) {
  addJpegPage("Image_00001.jpg", 2480, 40, 300);
  addJpegPage("Image_00002.jpg", 333, 77, 123);
  ASSERT_EQ(CreateMPDF(services, batchUrl), 1);
  std::string plain = fbtest::readFile(services.paths().tmpImagePdf());
  {
    fbtest::CommaDecimalLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    ASSERT_EQ(CreateMPDF(services, batchUrl), 1);
  }
  EXPECT_EQ(fbtest::readFile(services.paths().tmpImagePdf()), plain);
}

// Hostile or broken page files: each alone in the batch folder. No assembler crashes; what does
// not decode is skipped, and whatever is written is a valid file.
TEST_F(PdfAssembly, CorruptEntriesAreSkippedCleanly) {
  const std::string jpeg = fbtest::readFile(addJpegPage("Image_00001.jpg", 300, 300, 72));
  for (const auto& c : fbtest::corruptPageFiles(jpeg)) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(batch);
    std::filesystem::create_directories(batch);
    std::filesystem::remove(services.paths().tmpImagePdf());
    fbtest::writeFile(batch + "/Image_00001.jpg", c.content);

    // No page decodes: neither assembler writes a document without pages or calls it saved.
    EXPECT_EQ(CreateMPDF(services, batchUrl), -1);
    EXPECT_FALSE(exists(services.paths().tmpImagePdf()));
    const std::string out = dir.file("Scan.pdf");
    EXPECT_EQ(CreatePDF(services, batchUrl, out), -1);
    EXPECT_FALSE(exists(out));
  }
  EXPECT_EQ(services.memoryAlerts, 0);
}

}  // namespace
