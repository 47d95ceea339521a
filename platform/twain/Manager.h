#pragma once
// The Data Source Manager's state machine behind DSM_Entry (DataSourceManager.h states the
// contract). One Manager serves one application for one configuration; DataSourceManager.cpp
// holds the process's instance.
//
// Locking: app calls come from one thread at a time (the main thread, or the program's thread
// for the source calls that wait for the device); source notifications from any thread. The
// mutex guards every field, and is never held while a source's DS_Entry or the application's
// callback runs, so a source may notify from inside any triplet without deadlock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/twain/SourceBundle.h"
#include "platform/twain/SourcePlugin.h"
#include "platform/twain/TwainTypes.h"

namespace fb::dsm {

class Manager : public std::enable_shared_from_this<Manager> {
 public:
  // `loop` receives the notifications; nullptr means fb::mainRunLoop() at the time of each
  // notification. `entryPoint` is what every opened source is handed (DAT_ENTRYPOINT / MSG_SET).
  Manager(std::string sourcesFolder, RunLoop* loop, const TW_ENTRYPOINT* entryPoint);
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  TW_UINT16 entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                  TW_UINT16 msg, TW_MEMREF data);

  // 2 while the manager is closed, 3 while it is open; for the Id of an open source its state
  // 4 (open) to 7 (transferring), for any other Id the manager's state.
  int twainState(TW_UINT32 sourceId) const;

  // Brings every open source down as far as it goes (reset of pending transfers, disable,
  // close), then unloads the plugins and closes the manager. For tests and reconfiguration.
  void shutdown();

 private:
  struct Source {
    TW_IDENTITY identity{};  // as the source reported it, with our Id
    SourceBundle bundle;
    std::unique_ptr<SourcePlugin> plugin;
    int state = 3;  // 3: closed; 4 to 7 while open
    bool enabling = false;
    bool readyWhileEnabling = false;
    std::uint64_t session = 0;   // changes at every open, so stale notifications are known
    TW_ENTRYPOINT entryPoint{};  // the source's own copy: it may keep the pointer, or scribble
  };

  TW_UINT16 fail(TW_UINT16 conditionCode);  // needs mutex_
  TW_UINT16 succeed();                      // needs mutex_
  TW_UINT16 readStatus(TW_MEMREF data);     // needs mutex_

  TW_UINT16 managerTriplet(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data,
                           pTW_IDENTITY origin);
  TW_UINT16 sourceTriplet(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                          TW_MEMREF data);
  TW_UINT16 notify(pTW_IDENTITY origin, TW_UINT16 msg);
  void deliver(TW_UINT32 sourceId, std::uint64_t session, TW_IDENTITY source, TW_IDENTITY app,
               TW_UINT16 msg);

  TW_UINT16 openManager(pTW_IDENTITY origin);
  TW_UINT16 closeManager();
  TW_UINT16 identity(TW_UINT16 msg, pTW_IDENTITY data);
  TW_UINT16 openSource(pTW_IDENTITY data);
  TW_UINT16 closeSource(pTW_IDENTITY data);
  TW_UINT16 registerCallback(const TW_CALLBACK* data);

  std::vector<std::unique_ptr<Source>> loadSources();  // without mutex_
  // The source a MSG_OPENDS / MSG_CLOSEDS record names: by Id, else by ProductName, else the
  // default. Needs mutex_.
  Source* resolve(const TW_IDENTITY& wanted);
  Source* findById(TW_UINT32 id);  // needs mutex_
  static void updateAfterTransferCall(Source& source, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                      TW_MEMREF data, TW_UINT16 rc);
  void disposeSources(std::vector<std::unique_ptr<Source>> sources);

  const std::string sourcesFolder_;
  RunLoop* const loop_;
  const TW_ENTRYPOINT* const entryPoint_;

  mutable std::mutex mutex_;
  bool open_ = false;
  TW_IDENTITY app_{};  // our copy of the application's identity, stable while open
  std::vector<std::unique_ptr<Source>> sources_;
  std::optional<std::size_t> cursor_;  // next source for MSG_GETNEXT, once MSG_GETFIRST ran
  TWAINCALLBACKPROC callback_ = nullptr;
  TW_UINT16 conditionCode_ = TWCC_SUCCESS;
  std::uint64_t nextSession_ = 1;
};

}  // namespace fb::dsm
