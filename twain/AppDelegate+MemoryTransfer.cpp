// The memory transfer of a Scan batch: every pending page by buffered memory transfer into a
// page bitmap, each handed to the save dispatcher; then the source is closed, a multi-page
// batch is assembled and moved into place, the page list is refreshed and the toolbar comes
// back. The whole batch runs on the main thread without returning to the event loop; the
// presenter's progress hook keeps the window drawn meanwhile.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "log/Log.h"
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

// Why a batch stopped before its source ran out of pages.
enum class BatchStop { None, LowMemory, SaveFailed };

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

void AppDelegate::completeMemoryXfer() {
  fblog::entry("completeMemoryXfer");
  TWAINHandler& twain = *gTWAINHandler;
  const Paths& p = paths();

  recreateBatchFolder(p.multiImageFolder());
  recreateBatchFolder(p.multiImageScaleFolder());
  gBatchFilePath.clear();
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
  // -1 once memory ran out for a page: the batch stops at the next page.
  std::int32_t pageResult = 0;
  BatchStop stop = BatchStop::None;
  // Pages written for the save folder (not preview pages, not failed ones).
  std::int64_t pagesSaved = 0;
  TW_UINT16 pendingCount = 0;
  TW_PENDINGXFERS pending{};
  TW_IMAGEINFO info{};
  std::int64_t pagesReceived = 0;
  // One page's memory for the whole batch, while the page size stays.
  BatchPageBuffer pageBuffer;

  do {
    twain.CallDS(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    if (pageResult == -1) {
      showMemoryNotEnoughMessage();
      gMemoryLow = true;
      break;
    }
    const PageLayout layout = pageLayoutFor(info);
    gHighResolutionPage = layout.highResolutionPage;

    // The source's proposed sizes are not used: the buffer holds the whole page.
    TW_SETUPMEMXFER setup{};
    twain.CallDS(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);

    const BatchPageBuffer::Outcome prepared = pageBuffer.prepare(info, layout, get_free_memory());
    if (prepared == BatchPageBuffer::Outcome::NoReceiveBuffer) {
      fblog::intValue("receiveBufferBytes", layout.receiveBufferBytes);
      showMemoryNotEnoughMessage();
      pageResult = -1;
      stop = BatchStop::LowMemory;
      continue;  // the loop test uses the pending count of the previous page
    }

    std::shared_ptr<fb::image::Bitmap> bitmap = pageBuffer.page();
    if (prepared == BatchPageBuffer::Outcome::NoBitmap) {
      showMemoryNotEnoughMessage();
      reportException("std::bad_alloc", "the page's pixel storage of " +
                                            std::to_string(layout.receiveBufferBytes) +
                                            " bytes cannot be obtained");
      gMemoryLow = true;
      pageResult = -1;
      stop = BatchStop::LowMemory;
      break;
    }

    // The source is told at most what a TWAIN length can say, and only that much is read back.
    const TW_UINT32 offered = pageBuffer.offered();
    PageTarget target{bitmap->bitmapData(), bitmap->bytesPerRow(), bitmap->pixelsHigh(), 0};
    std::int64_t pageBytes = 0;
    std::int64_t rowsClipped = 0;
    // A source that keeps answering TWRC_SUCCESS without delivering a row would hold the batch
    // (and the disabled window) for ever; after this many fruitless strips the page ends as
    // failed and is saved with the rows received so far.
    constexpr int kMaxFruitlessStrips = 4096;
    int fruitlessStrips = 0;
    TW_UINT16 rc;
    do {
      TW_IMAGEMEMXFER strip{};
      strip.Compression = TWON_DONTCARE16;
      strip.BytesPerRow = strip.Columns = strip.Rows = TWON_DONTCARE32;
      strip.XOffset = strip.YOffset = strip.BytesWritten = TWON_DONTCARE32;
      strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      strip.Memory.Length = offered;
      // The strip lands in the page at its next row.
      std::uint8_t* landing = pageBuffer.stripMemory(target.writeRow);
      strip.Memory.TheMem = landing;
      rc = twain.CallDS(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
      // Copied whatever the code: the last strip comes with TWRC_XFERDONE.
      StripCopy copied = copyStrip(strip, landing, offered, layout.bytesPerLine, target);
      pageBytes += copied.bytesCopied;
      rowsClipped += copied.rowsClipped;
      fruitlessStrips = copied.rowsCopied > 0 ? 0 : fruitlessStrips + 1;
      if (rc == TWRC_SUCCESS && fruitlessStrips >= kMaxFruitlessStrips) {
        fb::consolef(
            "completeMemoryXfer: the source sent %d strips in a row without a row for page %lld; "
            "the page ends here",
            fruitlessStrips, static_cast<long long>(pagesReceived + 1));
        rc = TWRC_FAILURE;
      }
    } while (rc == TWRC_SUCCESS);
    pageBuffer.clearRowsFrom(target.writeRow);
    if (rowsClipped > 0) {
      fb::consolef(
          "completeMemoryXfer: %lld rows of page %lld lay beyond the page or the receive buffer "
          "and were not copied",
          static_cast<long long>(rowsClipped), static_cast<long long>(pagesReceived + 1));
    }

    if (rc == TWRC_CANCEL) {
      // The page is dropped; what was made for it goes at the end of this iteration.
      ++output.mPagesCancelledAtSource;
      output.mScanSetup = 0;
      enableToolbatItems(true);
    } else if (rc != TWRC_XFERDONE && target.writeRow == 0) {
      // The page failed before a single row arrived (its rows do not fit the receive buffer,
      // say, as with a row padding larger than the page): there is nothing to save, and an
      // all-black page would pass for a scan. It counts as a page that could not be saved, and
      // like one it ends the batch with this one alert.
      fb::consolef("completeMemoryXfer: no row of page %lld arrived; the page is not saved",
                   static_cast<long long>(pagesReceived + 1));
      stop = BatchStop::SaveFailed;
      fblog::event("completeMemoryXfer", "saveXferDatatoMedia Failed(NoImageSave)!!");
      showNoImageSaveMessage();
      gMemoryLow = false;
    } else {
      fb::image::Image image{bitmap, static_cast<double>(bitmap->pixelsWide()),
                             static_cast<double>(bitmap->pixelsHigh())};
      const std::int32_t saved =
          saveXferDatatoMedia(*bitmap, image, bitmap->bitmapData(), layout.xResolution,
                              layout.yResolution, info, layout.bytesPerLine);
      if (saved == -2) {
        fblog::event("completeMemoryXfer", "saveXferDatatoMedia Failed(NoEnoughDiskSpace)!!");
        showNoEnoughDiskSpaceMessage();
      } else if (saved < 0) {
        // A page that cannot be saved (a read-only folder, a file in its place) ends the batch
        // with this one alert; it is no lack of memory, so the next page does not say so.
        fblog::event("completeMemoryXfer", "saveXferDatatoMedia Failed(NoImageSave)!!");
        showNoImageSaveMessage();
        stop = BatchStop::SaveFailed;
      } else {
        if (output.mMenuFileSave == 1) ++pagesSaved;
        if (!gMemoryLow && pageBytes > kLargePageBytes) checkmemoryEnough();
        // Saved, but left out of the page list.
        if (gMemoryLow && !pageList.imageFilePath.empty()) pageList.imageFilePath.pop_back();
      }
      gMemoryLow = false;
    }
    bitmap.reset();

    twain.CallDS(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    pendingCount = pending.Count;
    fblog::intValue("pendingXfers.count", pendingCount);
    ++pagesReceived;
    presenter().batchProgress(static_cast<int>(pagesReceived));
    joinRecognisedPages(false);
  } while (pendingCount != 0 && stop != BatchStop::SaveFailed);

  pageBuffer.release();
  if (stop != BatchStop::None) twain.CallDS(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
  TW_USERINTERFACE ui{};
  twain.DisableDS(&ui);
  twain.CloseDS();
  // A batch cut short keeps the pages it saved, without their text layers. Either way every
  // page's recognition is joined before its PDF is assembled.
  if (stop != BatchStop::None) stopTextRecognition();
  joinRecognisedPages(true);

  const std::int32_t format = effectiveFormat(profile.profileFileformatSelect);
  const bool multiPage = format == FILEFORMAT_MPDF || format == FILEFORMAT_MTIF;
  // Only a batch that saved a page used up its file's number: a preview-only batch, or one
  // whose every page failed, leaves it to the next batch.
  if (multiPage && pagesSaved > 0) ++output.currentPage;

  auto endRun = [this] {
    output.batchTextLayers.clear();
    output.mScanSetup = 0;
    enableToolbatItems(true);
    fblog::exit("completeMemoryXfer");
  };
  // A stopped batch keeps what it saved: the pages already written are listed and a
  // multi-page batch still assembles them. Only a batch that saved nothing ends here.
  if (stop != BatchStop::None && pagesSaved == 0) return endRun();

  AppOutputServices services(*this);
  // The page list names the multi-page file of this batch; when the file does not come about,
  // those entries go, so that no row names a file that does not exist.
  auto dropBatchEntries = [this, format] {
    const std::string listed = format == FILEFORMAT_MTIF ? gBatchScaledFilePath : gBatchFilePath;
    if (listed.empty() || fb::fm::fileExists(listed)) return;
    pageList.imageFilePath.erase(
        std::remove(pageList.imageFilePath.begin(), pageList.imageFilePath.end(), listed),
        pageList.imageFilePath.end());
  };
  // A failed merge ends the batch (with the disk-space alert for a full disk, else the no-save
  // alert unless an exception gave the low-memory one); a failed move shows the disk-space alert
  // only when space ran out, else the no-save alert, and its scratch result is removed.
  // The batch's file claims its name in the output folder; the scaled copy stays in the
  // private scratch folder.
  auto assembled = [&](std::int32_t result, const std::string& from, const std::string& to,
                       bool savedFile) {
    if (result < 0) {
      if (result == -2) {
        showNoEnoughDiskSpaceMessage();
      } else if (!services.memoryAlertShown()) {
        showNoImageSaveMessage();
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
      const fb::Status moved = moveOutputFile(services, from, to);
      if (moved) {
        followSavedBatchFile(services.savedPathFor(to));
        return true;
      }
      forSpace = writerResult(moved) == -2;
    }
    if (forSpace) {
      showNoEnoughDiskSpaceMessage();
    } else {
      showNoImageSaveMessage();
    }
    fb::fm::removeItem(from);
    dropBatchEntries();
    return false;
  };
  // A scratch file system too small for the assembled file: the file is assembled once more,
  // straight into the output folder (through a temporary there), so the batch is not lost.
  // `written` tells whether that worked (the file is then in place already).
  auto inOutputFolder = [&](std::int32_t merged, const auto& assemble, bool& written) {
    written = false;
    if (merged != -2 || gBatchFilePath.empty()) return merged;
    fb::consolef("completeMemoryXfer: no room to assemble in %s; assembling in %s",
                 p.scratchFolder.c_str(), output.createFolerprofileFolderName.c_str());
    std::int32_t again = assemble(gBatchFilePath);
    if (again >= 0) {
      written = true;
      followSavedBatchFile(services.savedPathFor(gBatchFilePath));
    }
    return again;
  };
  if (format == FILEFORMAT_MTIF && pagesSaved > 0) {
    // The saved file states the scan's own resolution; only the page list's scaled copy is
    // set to 300 dpi.
    const std::string folder = p.multiImageFolder() + "/";
    auto merge = [&](const std::string& out) {
      return currentEdition().mergesTiffEx ? mergeTiffImageExTo(services, folder, out)
                                           : mergeTiffImageAtOwnResolutionTo(services, folder, out);
    };
    bool direct = false;
    std::int32_t merged = inOutputFolder(merge(p.tmpImageTif()), merge, direct);
    if (!direct && !assembled(merged, p.tmpImageTif(), gBatchFilePath, true)) return endRun();
    fb::fm::removeItem(p.tmpImageTif());
    merged = mergeTiffImage(services, p.multiImageScaleFolder() + "/");
    if (!assembled(merged, p.tmpImageTif(), gBatchScaledFilePath, false)) return endRun();
  } else if (format == FILEFORMAT_MPDF && pagesSaved > 0) {
    const std::string folder = p.multiImageFolder() + "/";
    auto create = [&](const std::string& out) {
      return CreateMPDFTo(services, folder, output.batchTextLayers, out);
    };
    bool direct = false;
    std::int32_t merged = inOutputFolder(create(p.tmpImagePdf()), create, direct);
    const bool hadFile = direct || fb::fm::fileExists(p.tmpImagePdf());
    if (!direct && !assembled(merged, p.tmpImagePdf(), gBatchFilePath, true)) return endRun();
    if (hadFile) replacePDFProducer(services, gBatchFilePath, profile.scannerName);
  }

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
