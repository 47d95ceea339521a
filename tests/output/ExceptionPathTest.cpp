// The exception rule of every writer and assembler, and the debug-log events they write on the
// way, seen through a debug log at level 3 (which also writes to the console).

#include <gtest/gtest.h>

#include <filesystem>

#include "log/ZvOutputLog.h"
#include "output/FakeOutputServices.h"
#include "output/PageFixtures.h"
#include "output/PdfAssembly.h"
#include "output/RasterEncoder.h"
#include "output/TiffAssembly.h"
#include "platform/foundation/Console.h"
#include "support/TempDir.h"

namespace {

class ExceptionPath : public ::testing::Test {
 protected:
  // The log object is built before its settings file exists, so the file must be written before
  // the call that sets the level. The batch folder has to exist before a page is saved into it.
  void SetUp() override {
    fbtest::writeFile(dir.file("DrvLog/Debug.conf"), "DebugLevel 3\n");
    log.setDebugLevelAndCreateLogFile();
    setGlobalOutputLog(&log);
    std::filesystem::create_directories(batch);
  }
  // The global log points at a member of this fixture, so it is cleared before that member is
  // destroyed.
  void TearDown() override { setGlobalOutputLog(nullptr); }

  // Saves a small page into the batch folder. The assertion leaves only this helper on failure,
  // not the test that called it.
  void addPage(const std::string& name, unsigned type) {
    ASSERT_EQ(saveAsJpegWithName(services, fbtest::makeImage(40, 40, 8), type, batch + "/" + name,
                                 dir.str(), 300),
              1);
  }

  fbtest::TempDir dir;
  ZvOutputLog log{dir.file("DrvLog/Debug.conf"),
                  {[](std::chrono::milliseconds) {}, [] { return std::string("00:00:00.000"); }}};
  fbtest::FakeOutputServices services{dir.str()};
  std::string batch = services.paths().multiImageFolder();
};

// All three assemblers turn the exception into -1, one memory alert and a console line. They
// differ in the crash event, which mergeTiffImageEx does not write.
TEST_F(ExceptionPath, AssemblersTreatAnExceptionAsLackOfMemory) {
  addPage("Image_00001.jpg", kImageTypeJPEG);
  addPage("Image_00002.tif", kImageTypeTIFF);
  const struct {
    const char* name;
    int (*assemble)(OutputServices&, const std::string&);
    bool crashEvent;
  } cases[] = {
      {"CreateMPDF", &CreateMPDF, true},
      {"mergeTiffImage", &mergeTiffImage, true},
      {"mergeTiffImageEx", &mergeTiffImageEx, false},
  };
  // Set after the pages are saved and the batch path is known, so that the exception can arise
  // only inside the assemblers.
  services.throwFromPaths = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services.memoryAlerts = 0;
    // A new capture for each case, so that one assembler's lines cannot satisfy the checks of the
    // next.
    fb::ConsoleCapture console;
    EXPECT_EQ(c.assemble(services, batch + "/"), -1);
    EXPECT_EQ(services.memoryAlerts, 1);
    EXPECT_TRUE(console.contains("Exception : std::runtime_error, scratch paths unavailable"));
    EXPECT_EQ(console.contains("--Crash--"), c.crashEvent);
  }
}

// The exception comes from the free-space check. Unlike the assemblers, the encoder raises no
// memory alert; the caller learns of the failure from -1, and no file is left.
TEST_F(ExceptionPath, RasterEncoderReportsOnTheConsoleOnly) {
  services.throwFromSpaceCheck = true;
  fb::ConsoleCapture console;
  std::string path = dir.file("page.png");
  EXPECT_EQ(saveAsJpegWithName(services, fbtest::makeImage(16, 16, 8), kImageTypePNG, path,
                               dir.str(), 300),
            -1);
  EXPECT_TRUE(console.contains("Exception : std::runtime_error, free space unknown"));
  EXPECT_EQ(services.memoryAlerts, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// An entry that is not an image is passed over and the merge still returns 1, so the log line is
// the sign that something was skipped.
TEST_F(ExceptionPath, SkippedEntriesAreLoggedAsEvents) {
  addPage("Image_00001.jpg", kImageTypeJPEG);
  fbtest::writeFile(batch + "/.DS_Store", "not a page");
  {
    fb::ConsoleCapture console;
    EXPECT_EQ(CreateMPDF(services, batch + "/"), 1);
    EXPECT_TRUE(console.contains("initWithContentsOfFile continue"));
    EXPECT_FALSE(console.contains("--Crash--"));
  }
  {
    fb::ConsoleCapture console;
    EXPECT_EQ(mergeTiffImage(services, batch + "/"), 1);
    EXPECT_TRUE(console.contains("imageRepWithContentsOfFile In"));
    EXPECT_TRUE(console.contains("imageRepWithContentsOfFile Out"));
    EXPECT_TRUE(console.contains("imageRepWithContentsOfFile continue"));
  }
}

}  // namespace
