#pragma once
// A stand-in for the manager's notification entry: it records every call a source makes.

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

inline std::vector<Notification>& notifications() {
  static std::vector<Notification> calls;
  return calls;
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
  notifications().push_back(n);
  return TWRC_SUCCESS;
}

inline std::vector<TW_UINT16> notifiedMessages() {
  std::vector<TW_UINT16> out;
  for (const auto& n : notifications()) out.push_back(n.msg);
  return out;
}

inline TW_ENTRYPOINT recordingEntryPoint() {
  TW_ENTRYPOINT ep{};
  ep.Size = sizeof ep;
  ep.DSM_Entry = &recordingDsmEntry;
  return ep;
}

}  // namespace fbtest
