// The bridge's transfer handlers: page descriptions, buffered memory strips, file transfer and
// the next sheet of the feeder.

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/foundation/Console.h"
#include "sources/common/TwainNumbers.h"
#include "sources/sane/PageFile.h"
#include "sources/sane/SaneBridge.h"

namespace fb::sanebridge {

using fb::sourcekit::clampToUint32;
using fb::sourcekit::failure;
using fb::sourcekit::ok;

SaneBridge::Result SaneBridge::describePage(fb::sourcekit::PageDescription& page) {
  if (!page_) return failure(TWCC_SEQERROR);
  const TwainPixel pixel = page_->pixel();
  page.xResolution = xResolution_;
  page.yResolution = yResolution_;
  page.width = page_->width();
  page.height = page_->height();
  page.pixelType = static_cast<int>(pixel);
  page.samplesPerPixel = samplesPerPixel(pixel);
  page.bitsPerSample = bitsPerSample(pixel);
  page.bitsPerPixel = bitsPerPixel(pixel);
  return ok();
}

void SaneBridge::memoryBuffers(TW_SETUPMEMXFER& setup) {
  if (page_) {
    const std::int64_t line = page_->bytesPerLine();
    setup.MinBufSize = clampToUint32(line);
    setup.Preferred = clampToUint32(line * std::min<std::int64_t>(page_->height(), 256));
    setup.MaxBufSize = clampToUint32(line * page_->height());
  } else {
    // No page yet: sizes that suit any line up to a large colour page.
    setup.MinBufSize = 64 * 1024;
    setup.Preferred = 1024 * 1024;
    setup.MaxBufSize = std::numeric_limits<TW_UINT32>::max();
  }
}

SaneBridge::PageAnswer SaneBridge::strip(TW_IMAGEMEMXFER& xfer) {
  if (!page_ || transferEnded_) return {failure(TWCC_SEQERROR), false};
  if (!xfer.Memory.TheMem || (xfer.Memory.Flags & TWMF_HANDLE))
    return {failure(TWCC_BADVALUE), false};
  const std::int64_t line = page_->bytesPerLine();
  // Whole rows only, and never past the buffer the program offers.
  const std::int64_t fits = static_cast<std::int64_t>(xfer.Memory.Length) / line;
  if (fits == 0) return {failure(TWCC_BADVALUE), false};
  const std::int64_t y0 = page_->rowsDelivered();
  PageScan::Rows rows =
      page_->rows(static_cast<std::uint8_t*>(xfer.Memory.TheMem), fits, kStripWait);

  xfer.Compression = TWCP_NONE;
  xfer.BytesPerRow = static_cast<TW_UINT32>(line);
  xfer.Columns = static_cast<TW_UINT32>(page_->width());
  xfer.XOffset = 0;
  xfer.YOffset = static_cast<TW_UINT32>(y0);
  xfer.Rows = static_cast<TW_UINT32>(rows.count);
  xfer.BytesWritten = static_cast<TW_UINT32>(rows.count * line);
  switch (rows.end) {
    case PageScan::Rows::End::More:
      return {ok(), true};
    case PageScan::Rows::End::Done:
      transferEnded_ = true;
      sheetAfterPage();
      return {{TWRC_XFERDONE, TWCC_SUCCESS}, true};
    case PageScan::Rows::End::Cancelled:
      transferEnded_ = true;
      fb::console("Zelvora SANE Bridge: the page was cancelled at the device");
      return {{TWRC_CANCEL, TWCC_SUCCESS}, true};
    case PageScan::Rows::End::Failed:
      break;
  }
  transferEnded_ = true;
  const DeviceProblem problem = page_->problem().value_or(pageEndedEarly());
  fb::consolef("Zelvora SANE Bridge: page %lld ended after %lld of its rows",
               static_cast<long long>(pagesDone_ + 1),
               static_cast<long long>(page_->rowsDelivered()));
  tell(problem);
  return {{TWRC_FAILURE, problem.cc}, true};
}

SaneBridge::PageAnswer SaneBridge::filePage() {
  // A page already begun in strips cannot go into a file as well.
  if (!page_ || transferEnded_ || page_->rowsDelivered() > 0)
    return {failure(TWCC_SEQERROR), false};
  transferEnded_ = true;
  return {writeFilePage(), true};
}

// The whole page, read and then written into the transfer file.
SaneBridge::Result SaneBridge::writeFilePage() {
  const std::int64_t line = page_->bytesPerLine();
  const std::int64_t height = page_->height();
  std::vector<std::uint8_t> rows;
  try {
    if (height * line > env_.limits.maxHeldBytes) throw std::bad_alloc();
    rows.resize(static_cast<std::size_t>(height * line));
  } catch (const std::bad_alloc&) {
    tell(pageTooLarge());
    return failure(TWCC_LOWMEMORY);
  }
  PageScan::Rows got = page_->rows(rows.data(), height);
  sheetAfterPage();
  if (got.end != PageScan::Rows::End::Done) {
    // A broken page is not written: a file the program named keeps what it held.
    if (got.end == PageScan::Rows::End::Cancelled) return {TWRC_CANCEL, TWCC_SUCCESS};
    const DeviceProblem problem = page_->problem().value_or(pageEndedEarly());
    tell(problem);
    return {TWRC_FAILURE, problem.cc};
  }
  auto file = transferFile();
  if (!file) return failure(TWCC_FILEWRITEERROR);
  std::string error;
  HeldPage held{page_->pixel(), page_->width(), page_->height(), xResolution_, yResolution_, &rows};
  if (!writePageFile(held, *file, fileFormat(), &error)) {
    fb::consolef("Zelvora SANE Bridge: %s", error.c_str());
    return failure(TWCC_FILEWRITEERROR);
  }
  return {TWRC_XFERDONE, TWCC_SUCCESS};
}

std::size_t SaneBridge::nextPage() {
  bool pageWhole = page_ && page_->complete();
  if (page_ && !page_->complete() && !page_->problem()) {
    // The program skips the rest of this page: it is read and dropped, and the feeder goes on.
    const std::int64_t line = page_->bytesPerLine();
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(line * 64));
    PageScan::Rows rows;
    do {
      rows = page_->rows(scratch.data(), 64);
    } while (rows.end == PageScan::Rows::End::More && rows.count > 0);
    pageWhole = page_->complete();
  }
  // A fault found after the page's last row still ends the batch, and is said once.
  if (page_ && page_->problem()) tell(*page_->problem());
  if (pageWhole) ++pagesDone_;
  if (!pageWhole || !batchGoesOn(pagesDone_)) return 0;
  // Mostly started while the program took the page; else started now. Either way waited for
  // here, each of its calls for "ReadTimeout" at most.
  if (!starting_) launchSheet(false, nullptr);
  StartedSheet sheet = takeSheet();
  if (sheet.problem) {
    // An empty feeder is the normal end of a batch; anything else is said.
    if (sheet.problem->status == SANE_STATUS_NO_DOCS)
      fb::consolef("Zelvora SANE Bridge: the feeder is empty after %lld pages",
                   static_cast<long long>(pagesDone_));
    else
      report(*sheet.problem);
    return 0;
  }
  beginPage(sheet);
  return 1;
}

std::string SaneBridge::defaultFileName(TW_UINT16 format) const {
  return std::string(kDefaultFileName) + "." + fileExtension(format);
}

bool SaneBridge::takesFileFormat(TW_UINT16 format) const {
  return fileFormatSupported(format);
}

}  // namespace fb::sanebridge
