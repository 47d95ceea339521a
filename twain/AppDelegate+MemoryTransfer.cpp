// The memory transfer of a Scan batch: every pending page by buffered memory transfer into a
// page bitmap, each handed to the save dispatcher; then the source is closed, a multi-page
// batch is assembled and moved into place, the page list is refreshed and the toolbar comes
// back. The batch runs as a chain of short tasks on the main run loop (twain/MemoryBatch.h),
// so the window goes on painting and answering between them.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "log/Log.h"
#include "ocr/RecognitionQueue.h"
#include "output/AppDelegate+OutputServices.h"
#include "output/ExceptionReport.h"
#include "output/FileWrite.h"
#include "output/MetadataRewrite.h"
#include "output/PdfAssembly.h"
#include "output/SaveDispatcher.h"
#include "output/TiffAssembly.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/FileManager.h"
#include "platform/sysinfo/SysInfo.h"
#include "product/EditionTable.h"
#include "twain/BatchPageBuffer.h"
#include "twain/MemoryBatch.h"
#include "twain/MemoryTransfer.h"
#include "twain/TWAINHandler.h"

namespace {

// The batch folders are emptied by being removed and made again; their parent (the private
// scratch folder) must exist, nothing above it is created.
void recreateBatchFolder(const std::string& folder) {
  fb::fm::removeItem(folder);
  fb::fm::createDirectory(folder, false);
}

// Whether a failed move failed for want of space (the file manager reports the reason as
// text). Any other reason (a read-only folder, a missing one) is no call to free space.
bool moveFailedForSpace(const std::string& error) {
  return error == std::strerror(ENOSPC) || error == std::strerror(EDQUOT);
}

// Puts a multi-page batch's assembled file in place, with the alert of each failure.
class BatchFilePlacement {
 public:
  BatchFilePlacement(AppDelegate& app, AppOutputServices& services, std::int32_t format)
      : app_(app), services_(services), format_(format) {}

  AppOutputServices& services() { return services_; }

  // A failed merge ends the batch (with the disk-space alert for a full disk, else the no-save
  // alert unless an exception gave the low-memory one); a failed move shows the disk-space
  // alert only when space ran out, else the no-save alert, and its scratch result is removed.
  // The batch's file claims its name in the output folder; the scaled copy stays in the
  // private scratch folder.
  bool assembled(std::int32_t result, const std::string& from, const std::string& to,
                 bool savedFile) {
    if (result < 0) {
      if (result == -2) {
        app_.showNoEnoughDiskSpaceMessage();
      } else if (!services_.memoryAlertShown()) {
        app_.showNoImageSaveMessage();
      }
      fb::fm::removeItem(from);
      dropBatchEntries();
      return false;
    }
    if (!fb::fm::fileExists(from)) return true;
    bool forSpace = false;
    if (!savedFile) {
      std::string error;
      if (fb::fm::moveItem(from, to, &error)) return true;
      forSpace = moveFailedForSpace(error);
    } else {
      const fb::Status moved = moveOutputFile(services_, from, to);
      if (moved) {
        app_.followSavedBatchFile(services_.savedPathFor(to));
        return true;
      }
      forSpace = writerResult(moved) == -2;
    }
    if (forSpace) {
      app_.showNoEnoughDiskSpaceMessage();
    } else {
      app_.showNoImageSaveMessage();
    }
    fb::fm::removeItem(from);
    dropBatchEntries();
    return false;
  }

  // A scratch file system too small for the assembled file: the file is assembled once more,
  // straight into the output folder (through a temporary there), so the batch is not lost.
  // `written` tells whether that worked (the file is then in place already).
  template <class Assemble>
  std::int32_t inOutputFolder(std::int32_t merged, const Assemble& assemble, bool& written) {
    written = false;
    if (merged != -2 || gBatchFilePath.empty()) return merged;
    fb::consolef("completeMemoryXfer: no room to assemble in %s; assembling in %s",
                 app_.paths().scratchFolder.c_str(),
                 app_.output.createFolerprofileFolderName.c_str());
    std::int32_t again = assemble(gBatchFilePath);
    if (again >= 0) {
      written = true;
      app_.followSavedBatchFile(services_.savedPathFor(gBatchFilePath));
    }
    return again;
  }

 private:
  // The page list names the multi-page file of this batch; when the file does not come about,
  // those entries go, so that no row names a file that does not exist.
  void dropBatchEntries() {
    const std::string listed = format_ == FILEFORMAT_MTIF ? gBatchScaledFilePath : gBatchFilePath;
    if (listed.empty() || fb::fm::fileExists(listed)) return;
    std::vector<std::string>& entries = app_.pageList.imageFilePath;
    entries.erase(std::remove(entries.begin(), entries.end(), listed), entries.end());
  }

  AppDelegate& app_;
  AppOutputServices& services_;
  std::int32_t format_;
};

// The multi-page TIFF and its page list's scaled copy; false when the batch ends here.
bool placeMultiPageTiff(AppDelegate& app, BatchFilePlacement& placement) {
  const Paths& p = app.paths();
  AppOutputServices& services = placement.services();
  // The saved file states the scan's own resolution; only the page list's scaled copy is set
  // to 300 dpi.
  const std::string folder = p.multiImageFolder() + "/";
  auto merge = [&](const std::string& out) {
    return currentEdition().mergesTiffEx ? mergeTiffImageExTo(services, folder, out)
                                         : mergeTiffImageAtOwnResolutionTo(services, folder, out);
  };
  bool direct = false;
  std::int32_t merged = placement.inOutputFolder(merge(p.tmpImageTif()), merge, direct);
  if (!direct && !placement.assembled(merged, p.tmpImageTif(), gBatchFilePath, true)) return false;
  // The saved file is in place: a kill during the page list's copy recovers nothing twice.
  endBatchJournal(p.scratchFolder);
  fb::fm::removeItem(p.tmpImageTif());
  merged = mergeTiffImage(services, p.multiImageScaleFolder() + "/");
  return placement.assembled(merged, p.tmpImageTif(), gBatchScaledFilePath, false);
}

// The multi-page PDF, its producer written; false when the batch ends here.
bool placeMultiPagePdf(AppDelegate& app, BatchFilePlacement& placement) {
  const Paths& p = app.paths();
  AppOutputServices& services = placement.services();
  const std::string folder = p.multiImageFolder() + "/";
  auto create = [&](const std::string& out) {
    return CreateMPDFTo(services, folder, app.output.batchTextLayers, out);
  };
  bool direct = false;
  std::int32_t merged = placement.inOutputFolder(create(p.tmpImagePdf()), create, direct);
  const bool hadFile = direct || fb::fm::fileExists(p.tmpImagePdf());
  if (!direct && !placement.assembled(merged, p.tmpImagePdf(), gBatchFilePath, true)) return false;
  // The saved file is in place: a kill during the producer's rewrite or the page list's
  // loading (which takes a while for a long batch) recovers nothing twice.
  endBatchJournal(p.scratchFolder);
  if (hadFile) replacePDFProducer(services, gBatchFilePath, app.profile.scannerName);
  return true;
}

}  // namespace

// The batch's file went to another name than the one its first page chose (another instance
// took that one meanwhile): the page list and the counter follow it.
void AppDelegate::followSavedBatchFile(const std::string& saved) {
  if (saved == gBatchFilePath) return;
  for (std::string& entry : pageList.imageFilePath)
    if (entry == gBatchFilePath) entry = saved;
  gBatchFilePath = saved;
  if (std::optional<std::int32_t> number = numberOfName(saved);
      number && *number >= output.currentPage)
    output.currentPage = *number + 1;
}

std::uint64_t AppDelegate::get_free_memory() {
  return fb::sysinfo::freeMemoryBytes();
}

void AppDelegate::checkmemoryEnough() {
  fblog::entry("checkmemoryEnough");
  if (!gMemoryLow && get_free_memory() < kLowFreeMemoryBytes) {
    fblog::event("checkmemoryEnough",
                 "Memory is not enough, it will not show image on left panel !");
    showNoDisplayImageMessage();
    gMemoryLow = true;
  }
  fblog::exit("checkmemoryEnough");
}

void AppDelegate::postBatchStep(void (AppDelegate::*step)(), std::chrono::milliseconds delay) {
  // The task holds the batch weakly: a batch that was dropped (the program ending) runs no
  // further step.
  std::weak_ptr<MemoryBatch> batch = memoryBatch_;
  runLoop().postDelayed(
      [this, batch, step] {
        if (auto alive = batch.lock(); alive && alive == memoryBatch_) (this->*step)();
      },
      delay);
}

void AppDelegate::callPendingXfers(TW_UINT16 msg, void (AppDelegate::*step)()) {
  // The call holds the batch, whose record it writes into; the step runs only for the batch
  // that is still the running one.
  std::shared_ptr<MemoryBatch> held = memoryBatch_;
  std::weak_ptr<MemoryBatch> batch = memoryBatch_;
  callSource(
      [msg, held] { gTWAINHandler->CallDS(DG_CONTROL, DAT_PENDINGXFERS, msg, &held->pending); },
      [this, batch, step] {
        if (auto alive = batch.lock(); alive && alive == memoryBatch_) (this->*step)();
      });
}

void AppDelegate::stopBatch() {
  fblog::entry("stopBatch");
  if (memoryBatch_ && !memoryBatch_->stopRequested) {
    memoryBatch_->stopRequested = true;
    fb::console("completeMemoryXfer: Stop; the batch ends after the page being received");
    stopTextRecognition();
  } else if (!memoryBatch_ && awaitingFirstPage_) {
    stopAwaitingFirstPage();
  }
  fblog::exit("stopBatch");
}

void AppDelegate::afterBatch(std::function<void()> then) {
  if (memoryBatch_ || sourceCallUnderWay()) {
    afterBatch_.push_back(std::move(then));
  } else {
    then();
  }
}

void AppDelegate::runAfterBatch() {
  std::vector<std::function<void()>> then = std::move(afterBatch_);
  afterBatch_.clear();
  for (auto& f : then) f();
}

void AppDelegate::completeMemoryXfer() {
  fblog::entry("completeMemoryXfer");
  const Paths& p = paths();

  recreateBatchFolder(p.multiImageFolder());
  recreateBatchFolder(p.multiImageScaleFolder());
  gBatchFilePath.clear();
  endBatchJournal(p.scratchFolder);
  // The scaled copy's path belongs to its batch too: a batch whose first page was not numbered
  // 1 (one started from the source's own dialog) must not register the previous batch's file.
  gBatchScaledFilePath.clear();
  // A result that an earlier batch could not move into place never surfaces under this
  // batch's name.
  fb::fm::removeItem(p.tmpImagePdf());
  fb::fm::removeItem(p.tmpImageTif());
  gFirstPageOfBatch = true;
  gMemoryLow = false;
  output.batchTextLayers.clear();
  display.changeThumbnailSelect = false;
  memoryBatch_ = std::make_shared<MemoryBatch>();
  presenter().batchStarted();
  postBatchStep(&AppDelegate::beginBatchPage);
}

void AppDelegate::beginBatchPage() {
  TWAINHandler& twain = *gTWAINHandler;
  MemoryBatch& b = *memoryBatch_;
  twain.CallDS(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &b.info);
  if (b.pageResult == -1) {
    showMemoryNotEnoughMessage();
    gMemoryLow = true;
    return finishMemoryBatch();
  }
  const TW_IMAGEINFO& info = b.info;
  b.layout = pageLayoutFor(info);
  gHighResolutionPage = b.layout.highResolutionPage;

  // The source's proposed sizes are not used: the buffer holds the whole page.
  TW_SETUPMEMXFER setup{};
  twain.CallDS(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);

  const BatchPageBuffer::Outcome prepared = b.pageBuffer.prepare(info, b.layout, get_free_memory());
  if (prepared == BatchPageBuffer::Outcome::NoReceiveBuffer) {
    fblog::intValue("receiveBufferBytes", b.layout.receiveBufferBytes);
    showMemoryNotEnoughMessage();
    b.pageResult = -1;
    b.stop = BatchStop::LowMemory;
    // The next page is asked for on the pending count of the previous one.
    if (b.pendingCount != 0) return postBatchStep(&AppDelegate::beginBatchPage);
    return finishMemoryBatch();
  }

  b.bitmap = b.pageBuffer.page();
  if (prepared == BatchPageBuffer::Outcome::NoBitmap) {
    showMemoryNotEnoughMessage();
    reportException("std::bad_alloc", "the page's pixel storage of " +
                                          std::to_string(b.layout.receiveBufferBytes) +
                                          " bytes cannot be obtained");
    gMemoryLow = true;
    b.pageResult = -1;
    b.stop = BatchStop::LowMemory;
    b.bitmap.reset();
    return finishMemoryBatch();
  }

  // The source is told at most what a TWAIN length can say, and only that much is read back.
  b.offered = b.pageBuffer.offered();
  b.target = PageTarget{b.bitmap->bitmapData(), b.bitmap->bytesPerRow(), b.bitmap->pixelsHigh(), 0};
  b.pageBytes = 0;
  b.rowsClipped = 0;
  b.fruitlessStrips = 0;
  postBatchStep(&AppDelegate::receiveBatchStrip);
}

void AppDelegate::receiveBatchStrip() {
  MemoryBatch& b = *memoryBatch_;
  // A source that keeps answering TWRC_SUCCESS without delivering a row would hold the batch
  // for ever; after this many fruitless strips the page ends as failed and is saved with the
  // rows received so far.
  constexpr int kMaxFruitlessStrips = 4096;
  TW_IMAGEMEMXFER strip{};
  strip.Compression = TWON_DONTCARE16;
  strip.BytesPerRow = strip.Columns = strip.Rows = TWON_DONTCARE32;
  strip.XOffset = strip.YOffset = strip.BytesWritten = TWON_DONTCARE32;
  strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
  strip.Memory.Length = b.offered;
  // The strip lands in the page at its next row.
  std::uint8_t* landing = b.pageBuffer.stripMemory(b.target.writeRow);
  strip.Memory.TheMem = landing;
  b.rc = gTWAINHandler->CallDS(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
  // Copied whatever the code: the last strip comes with TWRC_XFERDONE.
  StripCopy copied = copyStrip(strip, landing, b.offered, b.layout.bytesPerLine, b.target);
  b.pageBytes += copied.bytesCopied;
  b.rowsClipped += copied.rowsClipped;
  b.fruitlessStrips = copied.rowsCopied > 0 ? 0 : b.fruitlessStrips + 1;
  if (b.rc == TWRC_SUCCESS && b.fruitlessStrips >= kMaxFruitlessStrips) {
    fb::consolef(
        "completeMemoryXfer: the source sent %d strips in a row without a row for page %lld; "
        "the page ends here",
        b.fruitlessStrips, static_cast<long long>(b.pagesReceived + 1));
    b.rc = TWRC_FAILURE;
  }
  if (b.rc == TWRC_SUCCESS) return postBatchStep(&AppDelegate::receiveBatchStrip);
  endBatchPage();
}

void AppDelegate::endBatchPage() {
  MemoryBatch& b = *memoryBatch_;
  b.pageBuffer.clearRowsFrom(b.target.writeRow);
  if (b.rowsClipped > 0) {
    fb::consolef(
        "completeMemoryXfer: %lld rows of page %lld lay beyond the page or the receive buffer "
        "and were not copied",
        static_cast<long long>(b.rowsClipped), static_cast<long long>(b.pagesReceived + 1));
  }

  if (b.rc == TWRC_CANCEL) {
    // The page is dropped; what was made for it goes below.
    ++output.mPagesCancelledAtSource;
    output.mScanSetup = 0;
    enableToolbatItems(true);
  } else if (b.rc != TWRC_XFERDONE && b.target.writeRow == 0) {
    // The page failed before a single row arrived (its rows do not fit the receive buffer,
    // say, as with a row padding larger than the page): there is nothing to save, and an
    // all-black page would pass for a scan. It counts as a page that could not be saved, and
    // like one it ends the batch with this one alert.
    fb::consolef("completeMemoryXfer: no row of page %lld arrived; the page is not saved",
                 static_cast<long long>(b.pagesReceived + 1));
    b.stop = BatchStop::SaveFailed;
    fblog::event("completeMemoryXfer", "saveXferDatatoMedia Failed(NoImageSave)!!");
    showNoImageSaveMessage();
    gMemoryLow = false;
  } else {
    fb::image::Bitmap& bitmap = *b.bitmap;
    fb::image::Image image{b.bitmap, static_cast<double>(bitmap.pixelsWide()),
                           static_cast<double>(bitmap.pixelsHigh())};
    const std::int32_t saved =
        saveXferDatatoMedia(bitmap, image, bitmap.bitmapData(), b.layout.xResolution,
                            b.layout.yResolution, b.info, b.layout.bytesPerLine);
    if (saved == -2) {
      fblog::event("completeMemoryXfer", "saveXferDatatoMedia Failed(NoEnoughDiskSpace)!!");
      showNoEnoughDiskSpaceMessage();
    } else if (saved < 0) {
      // A page that cannot be saved (a read-only folder, a file in its place) ends the batch
      // with this one alert; it is no lack of memory, so the next page does not say so.
      fblog::event("completeMemoryXfer", "saveXferDatatoMedia Failed(NoImageSave)!!");
      showNoImageSaveMessage();
      b.stop = BatchStop::SaveFailed;
    } else {
      if (output.mMenuFileSave == 1) ++b.pagesSaved;
      if (!gMemoryLow && b.pageBytes > kLargePageBytes) checkmemoryEnough();
      // Saved, but left out of the page list.
      if (gMemoryLow && !pageList.imageFilePath.empty()) pageList.imageFilePath.pop_back();
    }
    gMemoryLow = false;
  }
  b.bitmap.reset();
  // Said before the source is asked for the next page: the feeder may take a while with it.
  ++b.pagesReceived;
  presenter().batchProgress(static_cast<int>(b.pagesReceived));
  // Whether another page follows may wait for the feeder to take the next sheet.
  callPendingXfers(MSG_ENDXFER, &AppDelegate::afterPageLeft);
}

void AppDelegate::afterPageLeft() {
  MemoryBatch& b = *memoryBatch_;
  b.pendingCount = b.pending.Count;
  fblog::intValue("pendingXfers.count", b.pendingCount);
  joinRecognisedPages(false);
  if (batchStopCheck_ && batchStopCheck_()) stopBatch();
  if (b.pendingCount != 0 && b.stop != BatchStop::SaveFailed) {
    if (!b.stopRequested) return postBatchStep(&AppDelegate::beginBatchPage);
    // Stopped: the pages still pending are given back to the source.
    if (b.stop == BatchStop::None) b.stop = BatchStop::User;
  }
  finishMemoryBatch();
}

void AppDelegate::finishMemoryBatch() {
  MemoryBatch& b = *memoryBatch_;
  b.pageBuffer.release();
  if (b.stop == BatchStop::None) return closeBatchSource();
  // The pages still pending go back to the source; a device mid-sheet is stopped, which may
  // take it a while.
  callPendingXfers(MSG_RESET, &AppDelegate::closeBatchSource);
}

void AppDelegate::closeBatchSource() {
  TWAINHandler& twain = *gTWAINHandler;
  TW_USERINTERFACE ui{};
  twain.DisableDS(&ui);
  twain.CloseDS();
  // A batch cut short keeps the pages it saved, without their text layers. Either way every
  // page's recognition is joined before its PDF is assembled.
  if (memoryBatch_->stop != BatchStop::None) stopTextRecognition();
  waitForBatchRecognition();
}

void AppDelegate::waitForBatchRecognition() {
  joinRecognisedPages(false);
  if (textRecognition_ && textRecognition_->outstanding() > 0) {
    // In short slices, so that the window goes on answering (and Stop can end the wait).
    textRecognition_->waitForOldest(std::chrono::milliseconds(50));
    return postBatchStep(&AppDelegate::waitForBatchRecognition);
  }
  assembleMemoryBatch();
}

void AppDelegate::assembleMemoryBatch() {
  const Paths& p = paths();
  const BatchStop stop = memoryBatch_->stop;
  const std::int64_t pagesSaved = memoryBatch_->pagesSaved;
  const std::int32_t format = effectiveFormat(profile.profileFileformatSelect);
  const bool multiPage = format == FILEFORMAT_MPDF || format == FILEFORMAT_MTIF;
  // Only a batch that saved a page used up its file's number: a preview-only batch, or one
  // whose every page failed, leaves it to the next batch.
  if (multiPage && pagesSaved > 0) ++output.currentPage;

  // The batch has ended, its file is in place or its alert was shown: nothing is left to
  // recover at the next start.
  auto endRun = [this, &p] {
    endBatchJournal(p.scratchFolder);
    output.batchTextLayers.clear();
    postBatchStep(&AppDelegate::endMemoryBatch);
  };
  // A stopped batch keeps what it saved: the pages already written are listed and a
  // multi-page batch still assembles them. Only a batch that saved nothing ends here.
  if (stop != BatchStop::None && pagesSaved == 0) return endRun();

  AppOutputServices services(*this);
  BatchFilePlacement placement(*this, services, format);
  if (pagesSaved > 0 && format == FILEFORMAT_MTIF && !placeMultiPageTiff(*this, placement))
    return endRun();
  if (pagesSaved > 0 && format == FILEFORMAT_MPDF && !placeMultiPagePdf(*this, placement))
    return endRun();

  GetImageFromImageFolder();
  if (outlets._tableViewMain) outlets._tableViewMain->reloadData();
  // The folder the pages went to, shown as a folder: the save-folder text itself ends in the
  // base name, which names no folder.
  if (profile.profileShowInFinder != 0) {
    presenter().revealInFileBrowser(output.createFolerprofileFolderName,
                                    output.createFolerprofileFolderName);
  }
  endRun();
}

void AppDelegate::endMemoryBatch() {
  memoryBatch_.reset();
  output.mScanSetup = 0;
  enableToolbatItems(true);
  presenter().batchEnded();
  fblog::exit("completeMemoryXfer");
  runAfterBatch();
}
