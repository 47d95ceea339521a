#pragma once
// The one place where the program talks to the TWAIN Data Source Manager. It holds the
// application's identity and the current source's, remembers how far the conversation has gone
// and offers one operation per triplet the program needs. Every operation hands back the TWAIN
// return code as a signed 16-bit value (or -1 where the manager could not be opened); none
// logs, alerts or retries.
//
// Ensure-manager (RegisterCallback, GetIdentity, OpenDS): when mManagerOpen is false, OpenDSM
// first; if that fails, return -1 without the call. OpenDSM sets mManagerOpen before it calls,
// whatever the answer, so a manager that failed to open is not asked again.

#include <cstddef>
#include <cstdint>

#include "platform/twain/DataSourceManager.h"
#include "platform/twain/TwainTypes.h"

// Copies the Pascal string `source` (length byte, then the characters) into a field of
// `capacity` bytes: length + 1 bytes, the rest of the field left as it was. A string longer
// than the field holds is cut to capacity - 1 characters, its length byte saying so.
void CopyPascalString(char* destination, const char* source, std::size_t capacity);

template <std::size_t N>
void CopyPascalString(char (&destination)[N], const char* source) {
  CopyPascalString(destination, source, N);
}

class TWAINHandler {
 public:
  // Four Pascal strings. `entry` is the manager to talk to (tests hand in a scripted one).
  TWAINHandler(const char* manufacturer, const char* productFamily, const char* productName,
               const char* versionInfo, DSMENTRYPROC entry = DSM_Entry);
  // Disables an enabled source, closes an open one, then closes the manager, in that order.
  virtual ~TWAINHandler();

  TWAINHandler(const TWAINHandler&) = delete;
  TWAINHandler& operator=(const TWAINHandler&) = delete;

  TW_INT16 OpenDSM();
  // -1 (and no call) when the manager was never opened; otherwise 0, whatever it answered.
  TW_INT16 CloseDSM();
  TW_INT16 RegisterCallback(TWAINCALLBACKPROC callback, TW_MEMREF refCon);
  // MSG_GETFIRST, MSG_GETNEXT or MSG_GETDEFAULT into `identity`; on success it becomes the
  // current source.
  TW_INT16 GetIdentity(TW_UINT16 msg, pTW_IDENTITY identity);
  TW_INT16 OpenDS();
  // Clears mSourceOpen and mSourceEnabled whatever the answer, and counts the close.
  TW_INT16 CloseDS();
  // A triplet to the current source; looks at no flag and changes none.
  TW_INT16 CallDS(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_INT16 EnableDS(TW_USERINTERFACE* ui);
  TW_INT16 EnableDSUIOnly(TW_USERINTERFACE* ui);
  TW_INT16 DisableDS(TW_USERINTERFACE* ui);
  pTW_IDENTITY SourceIdentity() { return &mSourceIdentity; }

  bool mManagerOpen = false;
  bool mSourceOpen = false;
  bool mSourceChosen = false;  // set by every GetIdentity; nothing reads it
  bool mSourceEnabled = false;
  // CloseDS calls so far: a notice handled later than a close belongs to a closed session.
  std::uint64_t mSourceCloses = 0;
  TW_IDENTITY mAppIdentity{};
  TW_IDENTITY mSourceIdentity{};

 private:
  bool ensureManager();

  DSMENTRYPROC mEntry;
};

// The program's one session, created by the TWAIN initialisation at start-up and kept until
// the process ends.
extern TWAINHandler* gTWAINHandler;
