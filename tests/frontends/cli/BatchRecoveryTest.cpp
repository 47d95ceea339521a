// A multi-page batch killed before it was assembled: its pages wait in the scratch folder with
// the batch's journal, and the next start saves them into the batch's file (the next free
// number when that name was taken meanwhile) and says so. A second instance of the same user
// never takes a running instance's batch for an abandoned one.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "output/BatchJournal.h"
#include "platform/foundation/FileWrite.h"
#include "platform/image/ImageSource.h"

namespace e2e {
namespace {

// ".../Scan_00003.pdf" gives ".../Scan_00004.pdf".
std::string numberedAfter(const std::string& path) {
  const std::size_t underscore = path.rfind('_');
  const std::size_t dot = path.rfind('.');
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d",
                std::stoi(path.substr(underscore + 1, dot - underscore - 1)) + 1);
  return path.substr(0, underscore + 1) + digits + path.substr(dot);
}

class BatchRecoveryTest : public CliFixture {
 protected:
  // Page files of the batch that are complete (under their final names) in the scratch folder.
  std::size_t completePages(const std::string& extension) const {
    std::size_t count = 0;
    for (const std::string& name : names(scratch() + "/MultiImage"))
      if (name.front() != '.' && name.ends_with(extension)) ++count;
    return count;
  }
  std::optional<BatchJournal> journal() const {
    return parseBatchJournal(fbtest::readFile(scratch() + "/" + kBatchJournalName));
  }
  // Every file in the output folder is whole; the page counts of the files, by name.
  std::map<std::string, std::size_t> completeFiles() const {
    std::map<std::string, std::size_t> files;
    for (const std::string& name : names(out_)) {
      EXPECT_FALSE(fb::file::isTemporaryName(name)) << name;
      std::string error;
      auto source = fb::image::ImageSource::open(out_ + "/" + name, &error);
      EXPECT_TRUE(source) << name << ": " << error;
      if (!source) continue;
      for (std::size_t i = 0; i < source->count(); ++i)
        EXPECT_TRUE(source->bitmapAt(i)) << name << " page " << i;
      files[name] = source->count();
    }
    return files;
  }
  static bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 3000 && !condition(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
  }
};

TEST_F(BatchRecoveryTest, AKilledBatchIsSavedAtTheNextStartWithEveryPageReceived) {
  smallPages();
  feeder({{"StripDelayMs", std::int64_t(2)}});
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayMs(200, 1500);
  std::uniform_int_distribution<std::int64_t> fewPages(5, 40);
  for (const auto& [format, extension] : {std::pair{4, ".pdf"}, std::pair{6, ".tif"}}) {
    SCOPED_TRACE("format " + std::to_string(format));
    fs::remove_all(out_);
    for (int kill = 0; kill < 4; ++kill) {
      SCOPED_TRACE("kill " + std::to_string(kill));
      // A long batch is killed among its pages; a short one may be killed while it is
      // assembled, or after it has ended.
      const std::int64_t pages = kill % 2 == 0 ? 400 : fewPages(random);
      SCOPED_TRACE(std::to_string(pages) + " pages");
      feeder({{"PageCount", pages}});
      Started s = start("feederbench-cli-e2",
                        {"format", std::to_string(format), "folder", out_ + "/Scan", "scan"});
      ::usleep(static_cast<useconds_t>(delayMs(random)) * 1000);
      ::kill(s.pid, SIGKILL);
      finish(s);
      // What the killed run left: whole files under final names, perhaps a temporary.
      std::set<std::string> kept;
      for (const std::string& name : names(out_))
        if (!fb::file::isTemporaryName(name)) kept.insert(name);
      const std::size_t received = completePages(format == 4 ? ".jpg" : ".tif");
      std::optional<BatchJournal> left = journal();
      // One round finds the batch's own name taken by the time it is recovered.
      std::string taken;
      if (kill == 2 && left) {
        taken = left->target;
        fbtest::writeFile(taken, "another file under the batch's name");
      }

      CliRun r = run("feederbench-cli-e2", {"state"});
      EXPECT_RAN(r);
      if (!taken.empty()) fs::remove(taken);
      // No temporary is left either: the recovery cleans the folder it writes into.
      std::map<std::string, std::size_t> after = completeFiles();
      std::vector<std::string> added;
      for (const auto& [name, count] : after)
        if (!kept.count(name)) added.push_back(name);
      // The folder starts empty again: the batch is not saved twice.
      EXPECT_FALSE(fs::exists(scratch() + "/" + kBatchJournalName));
      EXPECT_TRUE(names(scratch() + "/MultiImage").empty());
      if (!left || received == 0) {
        // Killed before a page was complete, or after the batch had ended: nothing to save,
        // nothing said.
        EXPECT_TRUE(r.alerts().empty()) << r.out;
        EXPECT_TRUE(added.empty());
        continue;
      }
      // The journal follows every page: at most the page completed just before the kill is
      // not in it yet.
      EXPECT_GE(left->pages.size() + 1, received);
      EXPECT_EQ(r.alerts(), std::vector<std::string>{"BatchRecovered"}) << r.out;
      ASSERT_EQ(added.size(), 1u);
      const std::string file = out_ + "/" + added.front();
      EXPECT_EQ(after[added.front()], received) << file;
      EXPECT_TRUE(file.ends_with(extension)) << file;
      EXPECT_EQ(file, taken.empty() ? left->target : numberedAfter(taken));
      const std::string said =
          "ALERT BatchRecovered: A scan that was interrupted has been saved after all: " +
          std::to_string(received) + " pages are in " + file + ".";
      EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
    }
  }
}

TEST_F(BatchRecoveryTest, PagesThatCannotBeSavedAreKeptForTheNextStart) {
  smallPages();
  feeder({{"PageCount", std::int64_t(400)}, {"StripDelayMs", std::int64_t(2)}});
  Started s = start("feederbench-cli-e2", {"format", "4", "folder", out_ + "/Scan", "scan"});
  ASSERT_TRUE(waitFor([&] { return journal() && journal()->pages.size() >= 3; }));
  ::kill(s.pid, SIGKILL);
  finish(s);
  const std::size_t received = completePages(".jpg");
  // A file stands where the output folder was.
  fs::remove_all(out_);
  fbtest::writeFile(out_, "not a folder");
  CliRun failed = run("feederbench-cli-e2", {"state"});
  EXPECT_RAN(failed);
  EXPECT_EQ(failed.alerts(), std::vector<std::string>{"BatchNotRecovered"}) << failed.out;
  EXPECT_NE(failed.out.find("ALERT BatchNotRecovered: The " + std::to_string(received) +
                            " pages of a scan that was interrupted could not be saved to " + out_ +
                            "/Scan_00001.pdf."),
            std::string::npos)
      << failed.out;
  EXPECT_EQ(completePages(".jpg"), received);

  fs::remove(out_);
  CliRun next = run("feederbench-cli-e2", {"state"});
  EXPECT_RAN(next);
  EXPECT_EQ(next.alerts(), std::vector<std::string>{"BatchRecovered"}) << next.out;
  EXPECT_EQ(completeFiles(), (std::map<std::string, std::size_t>{{"Scan_00001.pdf", received}}));
}

TEST_F(BatchRecoveryTest, AFinishedOrFailedBatchLeavesNothingToRecover) {
  smallPages();
  feeder({{"PageCount", std::int64_t(3)}});
  CliRun done = run("feederbench-cli-e2", {"format", "4", "folder", out_ + "/Scan", "scan"});
  EXPECT_RAN(done);
  EXPECT_FALSE(fs::exists(scratch() + "/" + kBatchJournalName));
  // A batch whose second page cannot be saved ends there with its alert and keeps the first.
  CliRun failed = run("feederbench-cli-e2", {"format", "6", "folder", out_ + "/Scan", "scan"},
                      {{"FEEDERBENCH_TEST_PAGE_FAULTS", "2:-1"}});
  EXPECT_STATUS(failed, 4);
  EXPECT_FALSE(fs::exists(scratch() + "/" + kBatchJournalName));
  CliRun next = run("feederbench-cli-e2", {"state"});
  EXPECT_RAN(next);
  EXPECT_TRUE(next.alerts().empty()) << next.out;
  EXPECT_EQ(completeFiles(),
            (std::map<std::string, std::size_t>{{"Scan_00001.pdf", 3}, {"Scan_00001.tif", 1}}));
}

TEST_F(BatchRecoveryTest, ASecondInstanceNeitherRecoversNorTouchesARunningBatch) {
  smallPages();
  feeder({{"PageCount", std::int64_t(40)}, {"StripDelayMs", std::int64_t(15)}});
  Started first = start("feederbench-cli-e2",
                        {"format", "4", "folder", out_ + "/First", "scan", "state"}, {}, "first");
  ASSERT_TRUE(waitFor([&] { return journal() && !journal()->pages.empty(); }));
  // The same user, the same scratch folder name, while the first batch runs.
  CliRun second =
      run("feederbench-cli-e2", {"format", "4", "folder", out_ + "/Second", "scan", "state"});
  CliRun firstRun = finish(first);
  EXPECT_RAN(firstRun);
  EXPECT_RAN(second);
  EXPECT_TRUE(firstRun.alerts().empty()) << firstRun.out;
  EXPECT_TRUE(second.alerts().empty()) << second.out;
  EXPECT_NE(second.err.find("Scratch folder held by another instance: " + scratch()),
            std::string::npos)
      << second.err;
  EXPECT_NE(second.err.find("Scratch folder in use: " + runtime_ + "/ZelvoraTempImage-"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(completeFiles(), (std::map<std::string, std::size_t>{{"First_00001.pdf", 40},
                                                                 {"Second_00001.pdf", 40}}));
}

TEST_F(BatchRecoveryTest, ASecondInstanceKilledInItsOwnFolderIsRecoveredToo) {
  smallPages();
  feeder({{"PageCount", std::int64_t(40)}, {"StripDelayMs", std::int64_t(15)}});
  Started first =
      start("feederbench-cli-e2", {"format", "6", "folder", out_ + "/First", "scan"}, {}, "first");
  ASSERT_TRUE(waitFor([&] { return journal() && !journal()->pages.empty(); }));
  Started second =
      start("feederbench-cli-e2", {"format", "4", "folder", out_ + "/Second", "scan"}, {}, "2nd");
  // The second instance's own folder, once its batch has pages.
  std::string own;
  ASSERT_TRUE(waitFor([&] {
    for (const std::string& name : names(runtime_)) {
      auto text = fbtest::readFile(runtime_ + "/" + name + "/" + kBatchJournalName);
      auto j = parseBatchJournal(text);
      if (j && j->pages.size() >= 2) own = runtime_ + "/" + name;
    }
    return !own.empty();
  }));
  ::kill(second.pid, SIGKILL);
  finish(second);
  std::size_t received = 0;
  for (const std::string& name : names(own + "/MultiImage"))
    if (name.front() != '.') ++received;
  EXPECT_RAN(finish(first));

  CliRun next = run("feederbench-cli-e2", {"state"});
  EXPECT_RAN(next);
  EXPECT_EQ(next.alerts(), std::vector<std::string>{"BatchRecovered"}) << next.out;
  EXPECT_EQ(completeFiles(), (std::map<std::string, std::size_t>{{"First_00001.tif", 40},
                                                                 {"Second_00001.pdf", received}}));
  EXPECT_FALSE(fs::exists(own));
}

}  // namespace
}  // namespace e2e
