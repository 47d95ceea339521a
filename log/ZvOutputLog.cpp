/*
 * Reads the debug level from the configuration file and appends log lines to a file beside it. The
 * level must be read first, because until then it is 0 and lines are discarded. Two process-wide
 * pointers are kept: the log that was set, and the same log only while its level is positive. The
 * second is derived from the first and must be refreshed when either the log or its level changes.
 */
#include "log/ZvOutputLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "log/DebugConfig.h"
#include "log/LogFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Console.h"

namespace {

// Not owned; whoever creates the log also destroys it.
ZvOutputLog* gGlobalOutputLog = nullptr;

// Opens the configuration for reading. Only a regular file counts: a FIFO or device planted in
// the shared folder must not stall or steer the start-up.
std::FILE* openConfig(const std::string& path) {
  // With O_NONBLOCK, opening a FIFO returns at once instead of waiting for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Tests the open descriptor rather than the path, so the file checked is the file read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "r");
  // fdopen takes over the descriptor only when it succeeds.
  if (!file) ::close(fd);
  return file;
}

std::string folderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".")
                        : folder;  // a bare file name lives in the working folder
}

}  // namespace

namespace fblog::detail {
ZvOutputLog* gActiveOutputLog = nullptr;

void refreshActiveOutputLog() {
  gActiveOutputLog =
      gGlobalOutputLog && gGlobalOutputLog->debugLevel > 0 ? gGlobalOutputLog : nullptr;
}
}  // namespace fblog::detail

ZvOutputLog::ZvOutputLog(std::string configPath, ZvOutputLogHooks hooks)
    : configPath_(std::move(configPath)), hooks_(std::move(hooks)) {
  // Missing hooks are filled in here, so later calls need no test for an empty function.
  if (!hooks_.sleep)
    hooks_.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
  if (!hooks_.timeStamp) hooks_.timeStamp = [] { return fb::clock::currentTimeOfDay(); };
}

ZvOutputLog::~ZvOutputLog() {
  // A different log that has been set meanwhile stays in place.
  if (gGlobalOutputLog == this) setGlobalOutputLog(nullptr);
}

void ZvOutputLog::setDebugLevelAndCreateLogFile() {
  // Starting from 0 means that a missing file or setting switches the log off on a repeated read.
  debugLevel = 0;
  if (std::FILE* file = openConfig(configPath_)) {
    // fgets stores at most one character less than the buffer size, which leaves 1023 per read,
    // the same limit as parseDebugLevel.
    char line[fblog::kConfigReadLength + 1];
    while (std::fgets(line, sizeof line, file)) fblog::applyConfigLine(line, debugLevel);
    std::fclose(file);
  }
  if (debugLevel > 0) {
    debugFile = configPath_;
    logPath = folderOf(configPath_) + "/" + kLogFileName;
    logDir = folderOf(logPath);
  }
  // The level may have crossed 0 in either direction, so the short forms must learn of it.
  if (gGlobalOutputLog == this) fblog::detail::refreshActiveOutputLog();
}

void ZvOutputLog::outputDebugLog(std::string_view name, std::string_view functionStatus,
                                 std::int32_t functionReturn, const fblog::LogData& data,
                                 std::int32_t type) {
  if (debugLevel <= 0) return;
  // When the waits run out the line is written even though the flag is still set, so it is delayed
  // but not lost.
  for (int waits = 0; logWritting && waits < kBusyWaitSteps; ++waits) hooks_.sleep(kBusyWaitStep);
  logWritting = true;

  std::string message = fblog::buildLogMessage(name, functionStatus, functionReturn, data, type);
  if (debugLevel > 2) fb::console(message);
  // A record that cannot be written is dropped: the log never fails towards its caller.
  fblog::appendToLogFile(logPath, fblog::encodeLogRecord(hooks_.timeStamp(), message));

  logWritting = false;
}

void setGlobalOutputLog(ZvOutputLog* log) {
  gGlobalOutputLog = log;
  fblog::detail::refreshActiveOutputLog();
}

ZvOutputLog* globalOutputLog() {
  return gGlobalOutputLog;
}
