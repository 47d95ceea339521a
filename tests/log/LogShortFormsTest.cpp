/*
 * Checks the short logging calls in fblog and the Scope object that logs the entry and exit of an
 * operation, by comparing the whole log file with the expected records. GlobalLogFixture writes a
 * configuration file, makes a log from it and registers it as the global one, which the short
 * calls reach without being handed a log. Two pointers matter: globalOutputLog() gives the
 * registered log even when its level is 0, while gActiveOutputLog is set only when that log is
 * switched on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "log/Log.h"
#include "log/LogScope.h"
#include "log/ZvOutputLog.h"
#include "support/TempDir.h"

namespace {

// Builds the expected text with the program's own encoder and the fixed time of the hook, so the
// tests pin messages and their order, not the record layout.
std::string records(std::initializer_list<const char*> messages) {
  std::string out;
  for (const char* m : messages) out += fblog::encodeLogRecord("12:00:00.000", m);
  return out;
}

// Declare it before the log in each test: locals are destroyed in reverse order, so the log goes
// first and the folder last. Inside, dir must stay the first member, because the two paths are
// made from it.
struct GlobalLogFixture {
  fbtest::TempDir dir;
  std::string config = dir.file("Debug.conf");
  std::string logFile = dir.file("ZelvoraFeederBenchLog.txt");

  // The log is registered before its level is read, so gActiveOutputLog has to be updated when the
  // level arrives, not only on registration. The caller owns the log; the global pointer does not.
  std::unique_ptr<ZvOutputLog> install(const char* conf) {
    fbtest::writeFile(config, conf);
    ZvOutputLogHooks hooks;
    hooks.timeStamp = [] { return std::string("12:00:00.000"); };
    auto log = std::make_unique<ZvOutputLog>(config, hooks);
    setGlobalOutputLog(log.get());
    log->setDebugLevelAndCreateLogFile();
    return log;
  }
  ~GlobalLogFixture() { setGlobalOutputLog(nullptr); }
};

TEST(LogShortForms, WriteTheCallingConventions) {
  GlobalLogFixture f;
  auto log = f.install("DebugLevel 1");
  fblog::entry("GetImageFromImageBuffer");
  fblog::exit("GetImageFromImageBuffer");
  fblog::event("GetImageFromImageFolder", "freeMem < 50M");
  fblog::intValue("FitlSizeImage.x", 412);
  fblog::intValue("fileSize", std::int64_t{0x100000005});  // low 32 bits
  fblog::intValue("freeSpace", std::int64_t{0xFFFFFFFF});  // low 32 bits are -1
  fblog::intValueStatus("scan", "iNextImage = ", 3);
  fblog::textValue("DS Path", "/a.ds");
  EXPECT_EQ(fbtest::readFile(f.logFile),
            records({"In  1: GetImageFromImageBuffer", "Out 1: GetImageFromImageBuffer",
                     "freeMem < 50M 1: GetImageFromImageFolder", "    412: FitlSizeImage.x",
                     "    5: fileSize", "    -1: freeSpace", "iNextImage =  3: scan",
                     "    1: DS Path : /a.ds"}));
}

TEST(LogShortForms, NothingWithoutALogOrWithTheLogOff) {
  GlobalLogFixture f;
  setGlobalOutputLog(nullptr);
  fblog::entry("absent");
  EXPECT_EQ(globalOutputLog(), nullptr);

  // At level 0 the log is registered but not active, and no file may appear.
  auto log = f.install("DebugLevel 0");
  EXPECT_EQ(globalOutputLog(), log.get());
  EXPECT_EQ(fblog::detail::gActiveOutputLog, nullptr);
  fblog::entry("off");
  fblog::textValue("off", "x");
  EXPECT_FALSE(std::filesystem::exists(f.logFile));
}

TEST(LogShortForms, LevelReadAfterTheLogIsSetTurnsItOn) {
  GlobalLogFixture f;
  auto log = f.install("DebugLevel 2");
  EXPECT_EQ(fblog::detail::gActiveOutputLog, log.get());
  fblog::entry("on");
  EXPECT_EQ(fbtest::readFile(f.logFile), records({"In  1: on"}));
}

TEST(LogShortForms, DestroyedLogDetachesItself) {
  GlobalLogFixture f;
  auto log = f.install("DebugLevel 1");
  // Nothing was logged before this, so a log file could only come from the call after the log is
  // gone.
  log.reset();
  EXPECT_EQ(globalOutputLog(), nullptr);
  EXPECT_EQ(fblog::detail::gActiveOutputLog, nullptr);
  fblog::entry("after");  // must not touch freed memory
  EXPECT_FALSE(std::filesystem::exists(f.logFile));
}

// An operation with an early return, as the program's long operations have.
int scopedOperation(bool leaveEarly) {
  // Needs a name: an unnamed temporary would be destroyed at the end of this statement and log its
  // exit before the first event.
  const fblog::Scope logged("operation");
  fblog::event("operation", "first");
  if (leaveEarly) return 1;
  fblog::event("operation", "second");
  return 2;
}

TEST(LogScope, ExitLineFollowsEveryWayOut) {
  GlobalLogFixture f;
  auto log = f.install("DebugLevel 1");
  EXPECT_EQ(scopedOperation(true), 1);
  EXPECT_EQ(scopedOperation(false), 2);
  EXPECT_EQ(
      fbtest::readFile(f.logFile),
      records({"In  1: operation", "first 1: operation", "Out 1: operation", "In  1: operation",
               "first 1: operation", "second 1: operation", "Out 1: operation"}));
}

TEST(LogScope, OperationLeftByAnExceptionLogsNoExit) {
  GlobalLogFixture f;
  auto log = f.install("DebugLevel 1");
  try {
    // Destroyed while the exception unwinds the stack, so it writes no Out line. The scope in the
    // handler ends normally and does.
    const fblog::Scope logged("throws");
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
    // A scope made while this exception is being handled still logs its exit.
    const fblog::Scope handler("handler");
  }
  EXPECT_EQ(fbtest::readFile(f.logFile),
            records({"In  1: throws", "In  1: handler", "Out 1: handler"}));
}

}  // namespace
