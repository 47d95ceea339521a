#pragma once
// The debug log: one process-wide object through which every subsystem writes diagnostic lines.
// It is off unless its configuration file sets a positive "DebugLevel". When on, each line is
// appended to "ZelvoraFeederBenchLog.txt" in the configuration file's folder as one UTF-16
// record with its own byte-order mark; from level 3 up it also goes to the console.
//
// Contract:
// - setDebugLevelAndCreateLogFile() reads the configuration once; it creates no file.
// - outputDebugLog() never fails towards its caller and never blocks for more than 20 waits of
//   10 ms on the busy flag; the file is opened, appended and closed for every line.
// - When off, a call costs one test of the level.
// - All callers run on the main thread; the busy flag is a plain flag, not a lock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "log/LogMessage.h"
#include "product/Paths.h"

// The collaborators of the log that tests replace: the wait of the busy flag and the clock.
struct ZvOutputLogHooks {
  // Waits the given time (default: the thread sleeps).
  std::function<void(std::chrono::milliseconds)> sleep;
  // The time stamp of a record, "HH:mm:ss.SSS" in local time (default: the clock now).
  std::function<std::string()> timeStamp;
};

class ZvOutputLog {
 public:
  static constexpr const char* kLogFileName = "ZelvoraFeederBenchLog.txt";
  static constexpr int kBusyWaitSteps = 20;
  static constexpr std::chrono::milliseconds kBusyWaitStep{10};

  // The configuration is the fixed one of Paths unless a caller names another.
  explicit ZvOutputLog(std::string configPath = Paths().debugConfig, ZvOutputLogHooks hooks = {});
  ~ZvOutputLog();
  ZvOutputLog(const ZvOutputLog&) = delete;
  ZvOutputLog& operator=(const ZvOutputLog&) = delete;

  // Reads the level from the configuration file; with a level of 1 or more sets debugFile,
  // logPath and logDir.
  void setDebugLevelAndCreateLogFile();

  // Writes one line: the name of the operation or value, the status put before the integer,
  // the integer, the data (a text when type is 1, else an integer where -1 means none), and
  // the type.
  void outputDebugLog(std::string_view name, std::string_view functionStatus,
                      std::int32_t functionReturn, const fblog::LogData& data, std::int32_t type);

  std::int32_t debugLevel = 0;
  bool logWritting = false;
  std::string logPath;
  std::string debugFile;
  std::string logDir;

 private:
  std::string configPath_;
  ZvOutputLogHooks hooks_;
};

// The process-wide log object. The application object creates the log first thing and sets
// it here; nullptr detaches it. A log that is destroyed while set detaches itself.
void setGlobalOutputLog(ZvOutputLog* log);
ZvOutputLog* globalOutputLog();

namespace fblog::detail {
// The global log while it is on, else nullptr: the one test of the short forms in Log.h.
extern ZvOutputLog* gActiveOutputLog;
void refreshActiveOutputLog();
}  // namespace fblog::detail
