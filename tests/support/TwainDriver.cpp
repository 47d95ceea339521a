/*
 * Plays the application's side of a TWAIN session for tests, sending each step as a triplet
 * through call(), which a derived driver routes. A session runs from open and enable through
 * receivePage and endXfer to disable and close. Notices from the source land in the process-wide
 * notification log, which is emptied when a driver is built and checked when it goes.
 */
#include "support/TwainDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace fbtest {

// Bytes of pixels in a row, without padding. One-bit rows round up to whole bytes, so 1241 pixels
// take 156; otherwise each sample counts as one byte.
std::int64_t Received::bytesPerLine() const {
  if (info.BitsPerPixel == 1) return (info.ImageWidth + 7) / 8;
  return std::int64_t{info.ImageWidth} * info.SamplesPerPixel;
}

// notifications() takes no lock itself, so the log's mutex is held here against a source notifying
// from another thread.
TwainDriver::TwainDriver() {
  std::lock_guard lock(notificationLog().mutex);
  notifications().clear();
  app.Id = 1;
  app.ProtocolMajor = TWON_PROTOCOLMAJOR;
  app.ProtocolMinor = TWON_PROTOCOLMINOR;
  self.Id = 7;
}

TwainDriver::~TwainDriver() {
  std::lock_guard lock(notificationLog().mutex);
  for (const Notification& n : notifications()) {
    EXPECT_EQ(n.dg, DG_CONTROL) << "message " << n.msg;
    EXPECT_EQ(n.dat, DAT_NULL) << "message " << n.msg;
    EXPECT_TRUE(n.nullData) << "message " << n.msg;
  }
}

TW_UINT16 TwainDriver::condition() {
  // The filler value makes a status the source left unwritten stand out.
  TW_STATUS status{0xEEEE, 0xEEEE};
  EXPECT_EQ(call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  return status.ConditionCode;
}

TW_UINT16 TwainDriver::open() {
  TW_UINT16 rc = call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &self);
  if (rc != TWRC_SUCCESS) return rc;
  // Sent only after a successful open; from then on the source has recordingDsmEntry to notify
  // through.
  TW_ENTRYPOINT ep = recordingEntryPoint();
  return call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
}

TW_UINT16 TwainDriver::enable() {
  // Counted before the enable is sent, since a background start may notify before sendEnable
  // returns and would then be missed.
  const std::size_t before = notified().size();
  const TW_UINT16 rc = sendEnable();
  if (rc == TWRC_SUCCESS && startsInBackground()) {
    EXPECT_TRUE(awaitNotices(before + 1)) << "the start never ended";
  }
  return rc;
}

TW_UINT16 TwainDriver::sendEnable() {
  TW_USERINTERFACE ui{0, 0, nullptr};
  return call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 TwainDriver::enableUiOnly() {
  TW_USERINTERFACE ui{1, 0, nullptr};
  return call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui);
}

TW_UINT16 TwainDriver::disable() {
  TW_USERINTERFACE ui{0, 0, nullptr};
  return call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

TW_UINT16 TwainDriver::close() {
  return call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &self);
}

TW_UINT16 TwainDriver::endXfer(TW_UINT16* count) {
  TW_PENDINGXFERS pending{0xEEEE, {0}};
  TW_UINT16 rc = call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  // Copied even on failure, when it may still be the filler 0xEEEE.
  if (count) *count = pending.Count;
  return rc;
}

TW_UINT16 TwainDriver::reset() {
  TW_PENDINGXFERS pending{0xEEEE, {0}};
  return call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

TW_UINT16 TwainDriver::pendingCount() {
  TW_PENDINGXFERS pending{0xEEEE, {0}};
  EXPECT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
  return pending.Count;
}

Received TwainDriver::receivePage(std::uint32_t bufferLength) {
  constexpr std::uint8_t kUnwritten = 0x5A;
  constexpr std::size_t kGuard = 64;
  Received page;
  page.infoCode = call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &page.info);
  const std::int64_t line = page.bytesPerLine();
  // Zero asks for a buffer that holds the whole page; an unknown or zero length still gets one
  // line.
  if (bufferLength == 0)
    bufferLength = static_cast<std::uint32_t>(line * std::max<TW_INT32>(page.info.ImageLength, 1));
  std::vector<std::uint8_t> buffer(bufferLength + kGuard);
  for (int guard = 0; guard < 100000; ++guard) {
    // Refilled for every strip, so that bytes of the previous one are not taken for stray writes.
    std::memset(buffer.data(), kUnwritten, buffer.size());
    TW_IMAGEMEMXFER x;
    x.Compression = TWON_DONTCARE16;
    x.BytesPerRow = x.Columns = x.Rows = x.XOffset = x.YOffset = x.BytesWritten = TWON_DONTCARE32;
    x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    x.Memory.Length = bufferLength;
    x.Memory.TheMem = buffer.data();
    TW_UINT16 rc = call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
    page.codes.push_back(rc);
    page.strips.push_back(x);
    // An unset count means nothing was written, and the cap keeps the guard bytes checked: with a
    // 1000-byte buffer and 1050 reported, checking starts at 1000.
    std::size_t written =
        x.BytesWritten == TWON_DONTCARE32 ? 0 : std::min<std::size_t>(x.BytesWritten, bufferLength);
    for (std::size_t i = written; i < buffer.size(); ++i)
      if (buffer[i] != kUnwritten) page.wroteOutsideTheStrip = true;
    // A strip that says how many rows it holds carries them, even when it ends the page with a
    // failure; a cancelled one carries none.
    if (x.Rows != TWON_DONTCARE32 && rc != TWRC_CANCEL) {
      for (TW_UINT32 r = 0; r < x.Rows; ++r) {
        // Rows are BytesPerRow apart, which may exceed the pixel bytes; the excess is kept
        // separately as padding.
        const std::uint8_t* row = buffer.data() + static_cast<std::size_t>(r) * x.BytesPerRow;
        page.bytes.insert(page.bytes.end(), row, row + line);
        page.rows.emplace_back(row, row + line);
        page.padding.emplace_back(row + line, row + x.BytesPerRow);
      }
    }
    // Only TWRC_SUCCESS promises another strip; the last strip, a cancel and a failure all end the
    // page.
    if (rc != TWRC_SUCCESS) return page;
  }
  ADD_FAILURE() << "the page never ended";
  return page;
}

std::vector<Received> TwainDriver::receiveBatch(int limit) {
  std::vector<Received> pages;
  // Starts at one so that the first page is fetched before any count is known.
  TW_UINT16 count = 1;
  while (count != 0 && static_cast<int>(pages.size()) < limit) {
    pages.push_back(receivePage());
    EXPECT_EQ(endXfer(&count), TWRC_SUCCESS);
  }
  return pages;
}

}  // namespace fbtest
