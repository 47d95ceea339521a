/*
 * Sends records through ZvOutputLog on temporary folders and compares the log file, the captured
 * console and the busy flag logWritting with what each level or file state should give. Most tests
 * start from LogFixture, which writes the configuration, passes in hooks for sleeping and time,
 * and sets the level before a record is sent. The time hook returns the fixture's current stamp,
 * so changing that string between two records changes the time of the second one only.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/LogMessage.h"
#include "log/ZvOutputLog.h"
#include "platform/foundation/Console.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A log on a temporary configuration folder, with a fixed clock and a sleep that only counts.
struct LogFixture {
  // Stays the first member: folder, and through it config and logFile, are initialised from it in
  // declaration order.
  fbtest::TempDir dir;
  std::string folder = dir.file("DrvLog");
  std::string config = folder + "/Debug.conf";
  std::string logFile = folder + "/ZelvoraFeederBenchLog.txt";
  std::vector<std::chrono::milliseconds> sleeps;
  std::string stamp = "09:05:03.007";

  // The hooks capture this, so the fixture must outlive the returned log and stay at its address.
  // Tests declare the fixture first, which destroys the log before it.
  std::unique_ptr<ZvOutputLog> makeLog(const std::string& conf) {
    fbtest::writeFile(config, conf);
    ZvOutputLogHooks hooks;
    hooks.sleep = [this](std::chrono::milliseconds d) { sleeps.push_back(d); };
    hooks.timeStamp = [this] { return stamp; };
    auto log = std::make_unique<ZvOutputLog>(config, hooks);
    log->setDebugLevelAndCreateLogFile();
    return log;
  }
};

// Expected bytes come from the shared encoder, so the comparisons cover stamp, message text and
// record order, but not the encoding itself.
std::string record(const std::string& stamp, const std::string& message) {
  return fblog::encodeLogRecord(stamp, message);
}

TEST(ZvOutputLog, WithoutConfigurationNothingIsWrittenAnywhere) {
  fbtest::TempDir dir;
  fs::create_directories(dir.file("DrvLog"));
  fb::ConsoleCapture console;
  ZvOutputLog log(dir.file("DrvLog/Debug.conf"));
  log.setDebugLevelAndCreateLogFile();
  log.outputDebugLog("GetImageFromImageBuffer", "In ", 1, -1, 0);
  EXPECT_TRUE(fs::is_empty(dir.file("DrvLog")));
  EXPECT_TRUE(console.lines().empty());
}

TEST(ZvOutputLog, FirstRecordCreatesAPrivateFileAndLaterOnesAppend) {
  LogFixture f;
  auto log = f.makeLog("DebugLevel 2\n");
  fb::ConsoleCapture console;
  log->outputDebugLog("GetImageFromImageBuffer", "In ", 1, -1, 0);
  f.stamp = "09:05:03.120";
  log->outputDebugLog("DS Path", "   ", 1, "/x.ds", 1);
  // "In " becomes "In  1: " because its own blank is kept and another precedes the number;
  // likewise three blanks give four before the 1. The path follows the name after " : ".
  EXPECT_EQ(fbtest::readFile(f.logFile), record("09:05:03.007", "In  1: GetImageFromImageBuffer") +
                                             record("09:05:03.120", "    1: DS Path : /x.ds"));
  struct stat st {};
  ASSERT_EQ(stat(f.logFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(console.lines().empty()) << "level 2 writes to the file only";
  EXPECT_TRUE(f.sleeps.empty());
  // A flag left set would make the next record wait before it is written.
  EXPECT_FALSE(log->logWritting);
}

TEST(ZvOutputLog, ConsoleCopyFromLevelThree) {
  struct {
    int level;
    bool toConsole;
  } cases[] = {{1, false}, {2, false}, {3, true}, {7, true}};
  for (const auto& c : cases) {
    // A fresh fixture for each level keeps the file at exactly one record, whatever the earlier
    // levels wrote.
    LogFixture f;
    auto log = f.makeLog("DebugLevel " + std::to_string(c.level));
    fb::ConsoleCapture console;
    log->outputDebugLog("Scan", "Out", 1, -1, 0);
    std::vector<std::string> expected;
    if (c.toConsole) expected.push_back("Out 1: Scan");  // the message alone, no time stamp
    EXPECT_EQ(console.lines(), expected) << c.level;
    EXPECT_EQ(fbtest::readFile(f.logFile), record(f.stamp, "Out 1: Scan")) << c.level;
  }
}

TEST(ZvOutputLog, TwoRunsAppendToTheSameFile) {
  LogFixture f;
  {
    // The inner block destroys the first log before the second is made, so the earlier record
    // survives only if the second run opens the file without truncating it.
    auto first = f.makeLog("DebugLevel 1");
    first->outputDebugLog("run", "In ", 1, -1, 0);
  }
  f.stamp = "10:00:00.000";
  auto second = f.makeLog("DebugLevel 1");
  second->outputDebugLog("run", "Out", 1, -1, 0);
  EXPECT_EQ(fbtest::readFile(f.logFile),
            record("09:05:03.007", "In  1: run") + record("10:00:00.000", "Out 1: run"));
}

TEST(ZvOutputLog, DeletedFileIsCreatedAgainAndRemovedFolderDropsTheRecord) {
  LogFixture f;
  auto log = f.makeLog("DebugLevel 3");
  fb::ConsoleCapture console;
  log->outputDebugLog("one", "", 1, -1, 0);
  // A descriptor kept open from the first record would send "two" into the unlinked file, and
  // nothing would reappear under this path.
  fs::remove(f.logFile);
  log->outputDebugLog("two", "", 1, -1, 0);
  EXPECT_EQ(fbtest::readFile(f.logFile), record(f.stamp, "two"));

  // This removes Debug.conf too, yet "three" still reaches the console, because the level was read
  // during setup and is not looked up again for the record.
  fs::remove_all(f.folder);
  log->outputDebugLog("three", "", 1, -1, 0);  // dropped silently, still on the console
  EXPECT_FALSE(fs::exists(f.folder));
  EXPECT_EQ(console.lines(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_FALSE(log->logWritting);
}

TEST(ZvOutputLog, PlantedSymbolicLinkIsNeverFollowed) {
  LogFixture f;
  auto log = f.makeLog("DebugLevel 1");
  std::string victim = f.dir.file("victim.txt");
  fbtest::writeFile(victim, "precious");
  // create_symlink throws if the path exists, so this step also depends on makeLog leaving the log
  // file to be created by the first record.
  fs::create_symlink(victim, f.logFile);
  log->outputDebugLog("x", "In ", 1, -1, 0);
  EXPECT_EQ(fbtest::readFile(victim), "precious");
  // The link itself must also stay, not be replaced by a new regular file.
  EXPECT_TRUE(fs::is_symlink(f.logFile));

  // A dangling link must not create its target either.
  fs::remove(f.logFile);
  std::string absent = f.dir.file("absent.txt");
  fs::create_symlink(absent, f.logFile);
  log->outputDebugLog("x", "In ", 1, -1, 0);
  EXPECT_FALSE(fs::exists(absent));
}

TEST(ZvOutputLog, FileThatIsNotOwnPlainFileIsLeftAlone) {
  LogFixture f;
  auto log = f.makeLog("DebugLevel 1");
  std::string other = f.dir.file("other.txt");

  // A hard link to another file of the user: appending would change that file.
  fbtest::writeFile(other, "mine");
  fs::create_hard_link(other, f.logFile);
  log->outputDebugLog("x", "In ", 1, -1, 0);
  EXPECT_EQ(fbtest::readFile(other), "mine");
  // Removes only this name of the file and frees the path for the FIFO; other.txt keeps its
  // contents.
  fs::remove(f.logFile);

  // A FIFO must be refused without waiting for a reader.
  ASSERT_EQ(mkfifo(f.logFile.c_str(), 0600), 0);
  log->outputDebugLog("x", "In ", 1, -1, 0);
  EXPECT_TRUE(fs::is_fifo(f.logFile));
  fs::remove(f.logFile);

  // A file of another user (needs the right to give a file away).
  fbtest::writeFile(f.logFile, "theirs");
  // The skip stands after the hard link and FIFO checks so that those run for every user.
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ASSERT_EQ(chown(f.logFile.c_str(), 65534, 65534), 0);
  // Root may write to the file whatever its permission bits say, so unchanged contents show that
  // the owner is checked, not just that opening failed.
  log->outputDebugLog("x", "In ", 1, -1, 0);
  EXPECT_EQ(fbtest::readFile(f.logFile), "theirs");
}

TEST(ZvOutputLog, BusyFlagWaitsAtMostTwentyTimesThenWritesAnyway) {
  LogFixture f;
  auto log = f.makeLog("DebugLevel 1");
  log->logWritting = true;
  log->outputDebugLog("late", "", 1, -1, 0);
  // The counting sleep never clears the flag, so the full limit is used: 20 waits of 10 ms, 200 ms
  // in all.
  EXPECT_EQ(f.sleeps, std::vector<std::chrono::milliseconds>(20, std::chrono::milliseconds(10)));
  EXPECT_EQ(fbtest::readFile(f.logFile), record(f.stamp, "late"));
  EXPECT_FALSE(log->logWritting);
}

TEST(ZvOutputLog, BusyFlagClearedWhileWaitingEndsTheWait) {
  fbtest::TempDir dir;
  std::string config = dir.file("Debug.conf");
  fbtest::writeFile(config, "DebugLevel 1");
  // The sleep hook needs the log, but the hooks are passed to its constructor, so the pointer is
  // filled in afterwards and before the first record can wait.
  ZvOutputLog* self = nullptr;
  int waits = 0;
  ZvOutputLogHooks hooks;
  hooks.sleep = [&](std::chrono::milliseconds) {
    if (++waits == 3) self->logWritting = false;
  };
  hooks.timeStamp = [] { return std::string("00:00:00.000"); };
  ZvOutputLog log(config, hooks);
  self = &log;
  log.setDebugLevelAndCreateLogFile();
  log.logWritting = true;
  log.outputDebugLog("soon", "", 1, -1, 0);
  // The flag is looked at again after each sleep: cleared during the third, it prevents a fourth.
  EXPECT_EQ(waits, 3);
  // The log file is placed beside the configuration file, here directly in the temporary folder.
  EXPECT_EQ(fbtest::readFile(dir.file("ZelvoraFeederBenchLog.txt")),
            record("00:00:00.000", "soon"));
}

TEST(ZvOutputLog, NegativeLevelWritesNothing) {
  LogFixture f;
  auto log = f.makeLog("DebugLevel -2");
  fb::ConsoleCapture console;
  log->outputDebugLog("x", "In ", 1, -1, 0);
  EXPECT_TRUE(console.lines().empty());
  // The file is not even created empty, neither by the setup nor by the record.
  EXPECT_FALSE(fs::exists(f.logFile));
}

}  // namespace
