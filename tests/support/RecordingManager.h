#pragma once
// A stand-in for the manager's notification entry: it records every call a source makes, from
// whichever thread the source makes it.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/twain/TwainTypes.h"

namespace fbtest {

struct Notification {
  TW_IDENTITY origin{};
  TW_IDENTITY dest{};
  TW_UINT32 dg = 0;
  TW_UINT16 dat = 0;
  TW_UINT16 msg = 0;
  bool nullData = false;
};

struct NotificationLog {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Notification> calls;
};

inline NotificationLog& notificationLog() {
  static NotificationLog log;
  return log;
}

// The calls themselves, for a source that notifies on the caller's thread only.
inline std::vector<Notification>& notifications() {
  return notificationLog().calls;
}

inline TW_UINT16 recordingDsmEntry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg,
                                   TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  Notification n;
  if (origin) n.origin = *origin;
  if (dest) n.dest = *dest;
  n.dg = dg;
  n.dat = dat;
  n.msg = msg;
  n.nullData = data == nullptr;
  NotificationLog& log = notificationLog();
  std::lock_guard lock(log.mutex);
  log.calls.push_back(n);
  log.arrived.notify_all();
  return TWRC_SUCCESS;
}

inline std::vector<TW_UINT16> notifiedMessages() {
  NotificationLog& log = notificationLog();
  std::lock_guard lock(log.mutex);
  std::vector<TW_UINT16> out;
  for (const auto& n : log.calls) out.push_back(n.msg);
  return out;
}

// Waits until `count` notifications have come in all; false when they did not within `bound`
// (which only keeps a broken source from hanging the test).
inline bool awaitNotifications(std::size_t count,
                               std::chrono::milliseconds bound = std::chrono::seconds(60)) {
  NotificationLog& log = notificationLog();
  std::unique_lock lock(log.mutex);
  return log.arrived.wait_for(lock, bound, [&] { return log.calls.size() >= count; });
}

inline TW_ENTRYPOINT recordingEntryPoint() {
  TW_ENTRYPOINT ep{};
  ep.Size = sizeof ep;
  ep.DSM_Entry = &recordingDsmEntry;
  return ep;
}

}  // namespace fbtest
