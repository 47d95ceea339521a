// Two instances saving into one folder under one base name, and runs killed in the middle of a
// batch: every page claims its numbered name atomically (a name taken meanwhile moves it on to
// the next number), and no page ever stands under its final name before it is complete.
#include <signal.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "platform/foundation/FileWrite.h"
#include "platform/image/ImageSource.h"

namespace e2e {
namespace {

class SaveRaceTest : public CliFixture {
 protected:
  // A second root like the first (its own scratch folder and profile), for a second instance.
  std::string secondRoot() {
    const std::string root = tmp_.str() + "/root2";
    fs::copy(root_, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    return root;
  }

  // Every file in the folder is a complete image file with `pages` pages; temporaries of a
  // killed run are allowed only where `temporariesAllowed`.
  void expectOnlyCompleteFiles(std::size_t pages, bool temporariesAllowed) {
    for (const std::string& name : names(out_)) {
      if (fb::file::isTemporaryName(name)) {
        EXPECT_TRUE(temporariesAllowed) << name;
        continue;
      }
      std::string error;
      auto source = fb::image::ImageSource::open(out_ + "/" + name, &error);
      ASSERT_TRUE(source) << name << ": " << error;
      ASSERT_EQ(source->count(), pages) << name;
      for (std::size_t i = 0; i < pages; ++i) EXPECT_TRUE(source->bitmapAt(i)) << name << " " << i;
    }
  }
};

struct RaceCase {
  int format;
  std::size_t files;  // per instance
  std::size_t pagesPerFile;
};

TEST_F(SaveRaceTest, TwoInstancesNeverOverwriteEachOther) {
  smallPages();
  feeder({{"PageCount", std::int64_t(8)}});
  const std::string root2 = secondRoot();
  for (RaceCase c : {RaceCase{0, 8, 1}, RaceCase{1, 8, 1}, RaceCase{4, 1, 8}, RaceCase{6, 1, 8}}) {
    SCOPED_TRACE("format " + std::to_string(c.format));
    fs::remove_all(out_);
    const std::vector<std::string> words = {
        "format", std::to_string(c.format), "folder", out_ + "/Scan", "scan", "state"};
    Started a = start("feederbench-cli-e2", words, {}, "a");
    Started b = start("feederbench-cli-e2", words, {}, "b", root2);
    CliRun ra = finish(a), rb = finish(b);
    EXPECT_RAN(ra);
    EXPECT_RAN(rb);
    EXPECT_TRUE(ra.alerts().empty()) << ra.out;
    EXPECT_TRUE(rb.alerts().empty()) << rb.out;
    EXPECT_EQ(names(out_).size(), 2 * c.files);
    std::set<std::string> listed;
    for (const CliRun* r : {&ra, &rb}) {
      const nlohmann::json state = r->lastState();
      for (const auto& path : state["fields"]["imageFilePath"])
        listed.insert(path.get<std::string>());
    }
    // Each instance's pages are listed under the names they really went to.
    if (c.format != 6) {
      EXPECT_EQ(listed.size(), 2 * c.files);
      for (const std::string& path : listed) EXPECT_TRUE(fs::exists(path)) << path;
    }
    expectOnlyCompleteFiles(c.pagesPerFile, false);
  }
}

TEST_F(SaveRaceTest, AKilledBatchLeavesNoIncompletePageAndTheNextRunCleansUp) {
  feeder({{"ImageWidth", std::int64_t(1600)},
          {"ImageLength", std::int64_t(2000)},
          {"PixelType", std::int64_t(2)},
          {"PageCount", std::int64_t(200)}});
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayMs(150, 1500);
  // PNG (7) is written by edition 5 only; the others by the edition the other tests use.
  const std::pair<int, const char*> runs[] = {
      {0, "feederbench-cli-e2"}, {1, "feederbench-cli-e2"}, {7, "feederbench-cli-e5"}};
  for (const auto& [format, program] : runs) {
    SCOPED_TRACE("format " + std::to_string(format));
    fs::remove_all(out_);
    for (int kill = 0; kill < 3; ++kill) {
      Started s =
          start(program, {"format", std::to_string(format), "folder", out_ + "/Scan", "scan"});
      ::usleep(static_cast<useconds_t>(delayMs(random)) * 1000);
      ::kill(s.pid, SIGKILL);
      finish(s);
      expectOnlyCompleteFiles(1, true);
    }
    // A temporary like the ones a killed writer leaves, then a run that saves into the folder.
    fs::create_directories(out_);
    fbtest::writeFile(out_ + "/.Scan_00999.bmp.Ab12Cd.part", "half a page");
    fbtest::writeFile(out_ + "/.notes.txt.Ab12Cd.part", "not ours");
    feeder({{"PageCount", std::int64_t(1)}});
    CliRun r = run(program, {"format", std::to_string(format), "folder", out_ + "/Scan", "scan"});
    EXPECT_RAN(r);
    feeder({{"PageCount", std::int64_t(200)}});
    for (const std::string& name : names(out_)) {
      if (name != ".notes.txt.Ab12Cd.part") {
        EXPECT_FALSE(fb::file::isTemporaryName(name)) << name;
      }
    }
    EXPECT_TRUE(fs::exists(out_ + "/.notes.txt.Ab12Cd.part"));
    fs::remove(out_ + "/.notes.txt.Ab12Cd.part");
    expectOnlyCompleteFiles(1, false);
  }
}

}  // namespace
}  // namespace e2e
