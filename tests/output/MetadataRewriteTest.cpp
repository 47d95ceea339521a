#include "output/MetadataRewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "output/FakeOutputServices.h"
#include "output/PageFixtures.h"
#include "output/PdfAssembly.h"
#include "output/RasterEncoder.h"
#include "platform/foundation/Console.h"
#include "platform/image/ImageSource.h"
#include "platform/image/Metadata.h"
#include "platform/pdf/PdfDocument.h"
#include "support/TempDir.h"

namespace {

class MetadataRewrite : public ::testing::Test {
 protected:
  // 200 × 100 pixels at 200 dpi are 72 × 36 points, both whole, so the file states 200 on both
  // axes and the resolution test can compare against that. A failed save is recorded but does not
  // stop the test, and the path is returned either way.
  std::string writeJpeg(const std::string& name) {
    std::string path = dir.file(name);
    EXPECT_EQ(saveAsJpegWithName(services, fbtest::makeImage(200, 100, 24), kImageTypeJPEG, path,
                                 dir.str(), 200),
              1);
    return path;
  }
  std::string writeTiff(const std::string& name) {
    std::string path = dir.file(name);
    EXPECT_EQ(saveAsJpegWithName(services, fbtest::makeImage(200, 100, 8), kImageTypeTIFF, path,
                                 dir.str(), 200),
              1);
    return path;
  }
  // Works in two steps: a JPEG page goes into the batch folder, then the assembler turns that
  // folder into the PDF. Another call reuses the page name, so it replaces the page instead of
  // adding a second one.
  std::string writePdf(const std::string& name) {
    std::string batch = services.paths().multiImageFolder();
    std::filesystem::create_directories(batch);
    EXPECT_EQ(saveAsJpegWithName(services, fbtest::makeImage(170, 220, 8), kImageTypeJPEG,
                                 batch + "/Image_00001.jpg", dir.str(), 20),
              1);
    std::string path = dir.file(name);
    EXPECT_EQ(CreatePDF(services, batch + "/", path), 1);
    return path;
  }

  fbtest::TempDir dir;
  fbtest::FakeOutputServices services{dir.str()};
};

TEST(MetadataEditions, OnlyEditionsTwoAndThreeRewrite) {
  for (int code = -1; code <= 8; ++code)
    EXPECT_EQ(editionRewritesMetadata(code), code == 2 || code == 3) << code;
}

TEST_F(MetadataRewrite, OtherEditionsLeaveEveryFileByteIdentical) {
  const std::string jpeg = writeJpeg("page.jpg"), tiff = writeTiff("page.tif"),
                    pdf = writePdf("page.pdf");
  // Both functions get all three files, so each is also handed the other's file type. The files
  // are shared by all codes, which works because no pass may change them.
  for (int code : {0, 1, 4, 5, 6, 7}) {
    SCOPED_TRACE(code);
    services.edition = code;
    for (const std::string& path : {jpeg, tiff, pdf}) {
      const std::string before = fbtest::readFile(path);
      fb::ConsoleCapture console;
      replaceExifInfo(services, path, "Alpha Beta 300");
      replacePDFProducer(services, path, "Alpha Beta 300");
      EXPECT_EQ(fbtest::readFile(path), before) << path;
      // The producer search logs even when it finds nothing, so silence shows that the edition is
      // tested before any search.
      EXPECT_TRUE(console.lines().empty());
    }
  }
}

TEST_F(MetadataRewrite, ImagesGetMakeAndModelAndKeepTheirResolution) {
  for (int code : {2, 3}) {
    services.edition = code;
    // Written afresh for each edition, so edition 3 cannot pass on tags left behind by edition 2.
    for (const std::string& path : {writeJpeg("page.jpg"), writeTiff("page.tif")}) {
      SCOPED_TRACE(path);
      replaceExifInfo(services, path, "Alpha Beta 300");
      auto names = fb::image::readMakeModel(path);
      EXPECT_EQ(names.make, "Alpha ");
      EXPECT_EQ(names.model, "Beta 300");
      auto source = fb::image::ImageSource::open(path);
      ASSERT_TRUE(source);
      auto p = source->propertiesAt(0);
      ASSERT_TRUE(p && p->dpiWidth);
      EXPECT_NEAR(*p->dpiWidth, 200, 1e-3);
      ASSERT_TRUE(p->dpiHeight);
      EXPECT_NEAR(*p->dpiHeight, 200, 1e-3);
      EXPECT_EQ(p->pixelWidth, 200);
      if (!fbtest::haveTool("exiftool")) continue;
      auto tags = fbtest::run("exiftool -s -s -s -Make -Model " + fbtest::quoted(path));
      ASSERT_TRUE(tags);
      EXPECT_EQ(*tags, "Alpha\nBeta 300\n");  // exiftool trims the trailing blank
    }
  }
}

// An untouched file would keep its mode too, so the model is read at the end to prove that a
// rewrite took place. The edition stays at the fake's default, which therefore has to be one that
// rewrites.
TEST_F(MetadataRewrite, ARewriteKeepsTheFilePermissions) {
  std::string path = writeJpeg("mode.jpg");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  replaceExifInfo(services, path, "Alpha Beta 300");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(fb::image::readMakeModel(path).model, "Beta 300");
}

TEST_F(MetadataRewrite, PdfProducerIsPatchedInPlace) {
  const std::string path = writePdf("Scan_00001.pdf");
  const std::string before = fbtest::readFile(path);
  fb::ConsoleCapture console;
  replacePDFProducer(services, path, "Alpha Beta 300");
  const std::string after = fbtest::readFile(path);
  // A PDF's cross-reference table holds byte offsets, so a change of length would invalidate it.
  EXPECT_EQ(after.size(), before.size());
  ASSERT_EQ(console.lines().size(), 4u);
  EXPECT_EQ(console.lines()[0].rfind("Bytes found at position ", 0), 0u);
  EXPECT_EQ(console.lines()[1].rfind("fileByte = ", 0), 0u);
  EXPECT_EQ(console.lines()[3], "fileByte2 = " + std::string(fb::pdf::kDefaultProducer));
  // The producer is the model of the split name, zero bytes up to 34 bytes in.
  EXPECT_NE(after.find(" 0 obj\n(Beta 300" + std::string(26, '\0')), std::string::npos);
  EXPECT_EQ(after.find("Alpha"), std::string::npos);

  if (!fbtest::haveTool("qpdf") || !fbtest::haveTool("pdfinfo")) GTEST_SKIP();
  EXPECT_TRUE(fbtest::run("qpdf --check " + fbtest::quoted(path) + " >/dev/null"));
  auto info = fbtest::run("pdfinfo " + fbtest::quoted(path));
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("Producer:        Beta 300"), std::string::npos) << *info;
}

TEST_F(MetadataRewrite, FilesThatCannotBeRewrittenStayAsTheyAre) {
  // The content is a std::string because the cut JPEG has a zero byte at index 4: it needs its
  // explicit length of 10, where a plain C string would end after four bytes.
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"garbage.jpg", "not an image at all"},
      {"empty.tif", ""},
      {"cut.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file(c.name);
    fbtest::writeFile(path, c.content);
    replaceExifInfo(services, path, "Alpha Beta 300");
    replacePDFProducer(services, path, "Alpha Beta 300");
    EXPECT_EQ(fbtest::readFile(path), c.content);
  }
  // Missing files are not created.
  replaceExifInfo(services, dir.file("missing.jpg"), "Alpha Beta 300");
  replacePDFProducer(services, dir.file("missing.pdf"), "Alpha Beta 300");
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.jpg")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.pdf")));
  // And nothing is left beside them.
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// The maker and model written with a page's one write: the very file the write and the rewrite
// after it gave, in every edition (the others get the file as it was written), for JPEG and for
// TIFF at each depth; other formats are written as they were.
TEST_F(MetadataRewrite, AStampedFirstWriteIsTheRewrittenFile) {
  const std::string model = "Alpha Beta 300";
  const struct {
    unsigned type;
    int bpp;
    const char* extension;
  } cases[] = {{kImageTypeJPEG, 24, ".jpg"}, {kImageTypeJPEG, 8, ".jpg"},
               {kImageTypeTIFF, 1, ".tif"},  {kImageTypeTIFF, 8, ".tif"},
               {kImageTypeTIFF, 24, ".tif"}, {kImageTypePNG, 24, ".png"}};
  for (int code : {0, 2, 3, 5}) {
    services.edition = code;
    for (const auto& c : cases) {
      SCOPED_TRACE("edition " + std::to_string(code) + ", " + c.extension + " " +
                   std::to_string(c.bpp));
      const auto image = fbtest::makeImage(310, 170, c.bpp, 3);
      const std::string rewritten = dir.file(std::string("rewritten") + c.extension);
      const std::string stamped = dir.file(std::string("stamped") + c.extension);
      ASSERT_EQ(saveAsJpegWithName(services, image, c.type, rewritten, dir.str(), 200), 1);
      if (c.type != kImageTypePNG) replaceExifInfo(services, rewritten, model);
      ASSERT_EQ(saveAsJpegWithName(services, image, c.type, stamped, dir.str(), 200, 0, &model), 1);
      const std::string expected = fbtest::readFile(rewritten);
      EXPECT_TRUE(fbtest::readFile(stamped) == expected);
      EXPECT_EQ(fb::image::readMakeModel(stamped).model,
                editionRewritesMetadata(code) && c.type != kImageTypePNG ? "Beta 300" : "");
    }
  }
}

// The one-page PDF's producer patched with the file's one write: the very file (and the same
// console lines) that the write and the patch after it gave, in every edition.
TEST_F(MetadataRewrite, AOnePagePdfStampedInItsFirstWriteIsThePatchedFile) {
  const std::string model = "Alpha Beta 300";
  const std::string batch = services.paths().multiImageFolder();
  std::filesystem::create_directories(batch);
  ASSERT_EQ(saveAsJpegWithName(services, fbtest::makeImage(170, 220, 24), kImageTypeJPEG,
                               batch + "/Image_00001.jpg", dir.str(), 200),
            1);
  for (int code : {0, 2, 3}) {
    SCOPED_TRACE("edition " + std::to_string(code));
    services.edition = code;
    const std::string patched = dir.file("patched.pdf"), stamped = dir.file("stamped.pdf");
    std::vector<std::string> patchLines, stampLines;
    {
      ASSERT_EQ(CreatePDF(services, batch + "/", patched), 1);
      fb::ConsoleCapture console;
      replacePDFProducer(services, patched, model);
      patchLines = console.lines();
    }
    {
      fb::ConsoleCapture console;
      ASSERT_EQ(CreatePDF(services, batch + "/", stamped, &model), 1);
      stampLines = console.lines();
    }
    EXPECT_TRUE(fbtest::readFile(stamped) == fbtest::readFile(patched));
    EXPECT_EQ(stampLines, patchLines);
    EXPECT_EQ(patchLines.empty(), !editionRewritesMetadata(code));
  }
}

}  // namespace
