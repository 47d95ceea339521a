#pragma once
// The state of a Scan batch's memory transfer between its steps. The batch runs on the main
// run loop as a chain of tasks, each a short piece of the transfer:
//
//   begin page   DAT_IMAGEINFO, DAT_SETUPMEMXFER, the receive buffer and the page bitmap
//   strip        one DAT_IMAGEMEMXFER and its copy into the page (again until the page ends)
//   end page     the save of the page, the progress report, MSG_ENDXFER
//   finish       MSG_RESET when the batch was cut short, MSG_DISABLEDS, MSG_CLOSEDS, then the
//                wait for text recognition (in short slices) and the multi-page file
//
// MSG_ENDXFER and MSG_RESET may wait for the device (the feeder taking its next sheet, a
// device stopped mid-sheet): they are made through the front end's SourceCalls.h, on a thread
// of their own in the desktop program, and the step after them is a task of its own.
//
// Between two steps the window paints and handles input like at any other time: its toolbar
// and File menu are disabled, so what a user presses there is dropped. The order of the TWAIN
// calls, alerts and console lines is that of one loop over the pages.

#include <cstdint>
#include <memory>

#include "platform/image/Bitmap.h"
#include "platform/twain/TwainTypes.h"
#include "twain/BatchPageBuffer.h"
#include "twain/MemoryTransfer.h"

// Why a batch stopped before its source ran out of pages.
enum class BatchStop { None, LowMemory, SaveFailed, User };

struct MemoryBatch {
  // -1 once memory ran out for a page: the batch stops at the next page.
  std::int32_t pageResult = 0;
  BatchStop stop = BatchStop::None;
  // The Stop command arrived: the batch ends after the page being received.
  bool stopRequested = false;
  // Pages written for the save folder (not preview pages, not failed ones).
  std::int64_t pagesSaved = 0;
  std::int64_t pagesReceived = 0;
  TW_UINT16 pendingCount = 0;
  TW_PENDINGXFERS pending{};
  TW_IMAGEINFO info{};

  // The page being received.
  PageLayout layout;
  // One page's memory for the whole batch, while the page size stays; `bitmap` holds the
  // page being received only while it is received and saved.
  BatchPageBuffer pageBuffer;
  std::shared_ptr<fb::image::Bitmap> bitmap;
  TW_UINT32 offered = 0;
  PageTarget target;
  std::int64_t pageBytes = 0;
  std::int64_t rowsClipped = 0;
  int fruitlessStrips = 0;
  TW_UINT16 rc = TWRC_SUCCESS;
};
