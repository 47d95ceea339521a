// The libraries behind PDF and text recognition live in the program's modules (the bundle's
// Contents/PlugIns), loaded when a PDF is first written or read and a page first recognised: a
// start and a scan to another format map none of them, a PDF scan loads the PDF module beside
// the program, and a program whose modules are missing fails as a PDF that cannot be written
// does, and keeps going without text recognition.
#include <signal.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "frontends/cli/CliFixture.h"

namespace e2e {
namespace {

using ProgramModules = CliFixture;

// What the PDF module and the text-recognition module bring in.
constexpr const char* kModuleLibraries[] = {"libpoppler", "libqpdf", "libtesseract", "liblept",
                                            "libgnutls"};

std::string mapsOf(pid_t pid) {
  return fbtest::readFile("/proc/" + std::to_string(pid) + "/maps");
}

// Waits (at most a minute) for `path` to exist.
bool waitFor(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return fs::exists(path);
}

TEST_F(ProgramModules, AStartAndATiffScanMapNoPdfOrOcrLibrary) {
  smallPages();
  feeder({{"PageCount", std::int64_t(40)}, {"StripDelayMs", std::int64_t(40)}});
  Started s =
      start("feederbench-cli-e2", {"state", "format", "5", "folder", out_ + "/Scan", "scan"});
  ASSERT_TRUE(waitFor(out_ + "/Scan_00001.tif"));
  const std::string maps = mapsOf(s.pid);
  ::kill(s.pid, SIGTERM);
  CliRun r = finish(s);
  EXPECT_STATUS(r, 128 + SIGTERM);
  // Read from the running program: its own image libraries are there.
  ASSERT_NE(maps.find("libtiff"), std::string::npos) << maps;
  for (const char* library : kModuleLibraries)
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped:\n" << maps;
}

TEST_F(ProgramModules, APdfScanLoadsThePdfModuleBesideTheProgram) {
  smallPages();
  feeder({{"PageCount", std::int64_t(6)}, {"StripDelayMs", std::int64_t(40)}});
  Started s = start("feederbench-cli-e2", {"format", "3", "folder", out_ + "/Scan", "scan"});
  ASSERT_TRUE(waitFor(out_ + "/Scan_00001.pdf"));
  const std::string maps = mapsOf(s.pid);
  CliRun r = finish(s);
  EXPECT_RAN(r);
  EXPECT_TRUE(r.alerts().empty()) << r.out;
  EXPECT_NE(maps.find(std::string(FB_TEST_BUNDLE_DIR) + "/Contents/PlugIns/PdfEngine.so"),
            std::string::npos)
      << maps;
  EXPECT_NE(maps.find("libqpdf"), std::string::npos) << maps;
  // Text recognition was not asked for.
  EXPECT_EQ(maps.find("libtesseract"), std::string::npos) << maps;
  EXPECT_EQ(names(out_).size(), 6u);
}

struct MissingCase {
  const char* name;
  std::vector<std::string> modules;  // the modules beside the program
  std::vector<std::string> words;
  int status;
  std::vector<std::string> alerts;
  std::size_t files;      // in the save folder
  const char* notLoaded;  // the module the console names
  friend void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }
};

class MissingModules : public CliFixture, public ::testing::WithParamInterface<MissingCase> {};

// A copy of the program in a bundle of its own holds only the modules of the case.
TEST_P(MissingModules, ThePdfFailsAsAFileThatCannotBeWritten) {
  const MissingCase& c = GetParam();
  const std::string program = tmp_.str() + "/Lone.app/Contents/MACOS/feederbench-cli-e2";
  fs::create_directories(fs::path(program).parent_path());
  fs::copy_file(std::string(FB_TEST_BUNDLE_DIR) + "/Contents/MACOS/feederbench-cli-e2", program);
  fs::create_directories(tmp_.str() + "/Lone.app/Contents/PlugIns");
  for (const std::string& module : c.modules)
    fs::create_symlink(std::string(FB_TEST_BUNDLE_DIR) + "/Contents/PlugIns/" + module + ".so",
                       tmp_.str() + "/Lone.app/Contents/PlugIns/" + module + ".so");
  smallPages();
  std::vector<std::string> args = {"--root", root_, "--bundle", bundle_};
  args.insert(args.end(), c.words.begin(), c.words.end());
  args.insert(args.end(), {"folder", out_ + "/Scan", "scan"});
  CliRun r = runPath(program, args);
  EXPECT_STATUS(r, c.status);
  EXPECT_EQ(r.alerts(), c.alerts) << r.out;
  EXPECT_EQ(names(out_).size(), c.files);
  EXPECT_NE(r.err.find(std::string("Program module not loaded: ") + tmp_.str() +
                       "/Lone.app/Contents/PlugIns/" + c.notLoaded + ".so"),
            std::string::npos)
      << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingModules,
    ::testing::Values(
        MissingCase{"OnePagePdf", {}, {"format", "3"}, 4, {"NoSaveImage"}, 0, "PdfEngine"},
        MissingCase{"MultiPagePdf", {}, {"format", "4"}, 4, {"NoSaveImage"}, 0, "PdfEngine"},
        // Recognition fails as it does without its language data: the pages keep no text.
        MissingCase{"SearchablePdf",
                    {"PdfEngine"},
                    {"ocr", "on", "format", "3"},
                    0,
                    {},
                    3,
                    "TextRecognition"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
