#pragma once
// The program's side of a data source, for the sources' tests: the triplets in the order the
// program sends them, a page received by buffered memory transfer into a buffer guarded against
// writes past what the source was offered, and the notifications the source sends back.
// Every test that drives a data source through its triplets uses it; a subclass says where the
// triplets go (a plugin's DS_Entry, a bridge object, our manager's DSM_Entry).

#include <cstdint>
#include <vector>

#include "platform/twain/TwainTypes.h"
#include "support/RecordingManager.h"

namespace fbtest {

// One page as the program receives it.
struct Received {
  TW_UINT16 infoCode = 0;
  TW_IMAGEINFO info{};
  std::vector<TW_IMAGEMEMXFER> strips;
  std::vector<TW_UINT16> codes;
  std::vector<std::uint8_t> bytes;                 // the rows, bytes per line each
  std::vector<std::vector<std::uint8_t>> rows;     // the same rows one by one
  std::vector<std::vector<std::uint8_t>> padding;  // what each row had beyond the line
  bool wroteOutsideTheStrip = false;  // a byte past BytesWritten (or past Length) changed
  TW_UINT16 lastCode() const { return codes.empty() ? 0xFFFF : codes.back(); }
  std::int64_t bytesPerLine() const;
};

class TwainDriver {
 public:
  TwainDriver();
  // Every notification the source sent was a bare DG_CONTROL / DAT_NULL message.
  virtual ~TwainDriver();
  TwainDriver(const TwainDriver&) = delete;
  TwainDriver& operator=(const TwainDriver&) = delete;

  virtual TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) = 0;

  TW_UINT16 condition();  // DAT_STATUS / MSG_GET
  TW_UINT16 open();       // MSG_OPENDS, then the recording entry point
  // MSG_ENABLEDS as the program meets it: the call and, for a source that starts its batch in
  // the background, the notice that ends the start (MSG_XFERREADY or MSG_CLOSEDSREQ), as the
  // program's loop waits for it.
  TW_UINT16 enable();
  // MSG_ENABLEDS alone.
  TW_UINT16 sendEnable();
  TW_UINT16 enableUiOnly();
  TW_UINT16 disable();
  TW_UINT16 close();
  TW_UINT16 endXfer(TW_UINT16* count = nullptr);
  TW_UINT16 reset();
  TW_UINT16 pendingCount();
  // Image information and strips until the source stops sending, into a buffer of
  // `bufferLength` bytes (0: the whole page, as the program allocates).
  Received receivePage(std::uint32_t bufferLength = 0);
  // Every page of an enabled batch until the pending count is 0 (at most `limit`).
  std::vector<Received> receiveBatch(int limit = 50);

  // Notifications the source sent, in order (since the driver was made).
  static std::vector<TW_UINT16> notified() { return notifiedMessages(); }
  // Waits until the source has sent `count` notifications since the driver was made.
  static bool awaitNotices(std::size_t count) { return awaitNotifications(count); }
  TW_IDENTITY app{};
  TW_IDENTITY self{};

 protected:
  // Whether the source starts its batches in the background (the SANE bridge).
  virtual bool startsInBackground() const { return false; }
};

}  // namespace fbtest
