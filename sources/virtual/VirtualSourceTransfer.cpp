// The feeder's transfer handlers: page descriptions, buffered memory strips with their injected
// faults, file transfer and the pages that are left.

#include <algorithm>
#include <cstring>

#include "platform/foundation/Console.h"
#include "sources/common/TwainNumbers.h"
#include "sources/virtual/VirtualSource.h"

namespace fb::virtualfeeder {

using fb::sourcekit::clampToUint32;
using fb::sourcekit::failure;
using fb::sourcekit::ok;

bool VirtualSource::openCurrentPage() {
  if (page_) return true;
  if (pageBroken_ || !feed_) return false;
  std::string error;
  page_ = feed_->open(pageIndex_, &error);
  if (!page_) {
    fb::consolef("Zelvora Virtual Feeder: page %zu cannot be produced: %s", pageIndex_ + 1,
                 error.c_str());
    pageBroken_ = true;
    return false;
  }
  return true;
}

StripPlan VirtualSource::stripPlanFor(const PageGeometry& g, std::int64_t pageNumber) const {
  StripPlan plan;
  plan.height = g.height;
  plan.extraRows = settings_.extraRows;
  plan.rowsPerStrip = settings_.rowsPerStrip;
  plan.bytesPerRow = g.bytesPerLine() + settings_.rowPadding;
  plan.zeroRowStrips = settings_.zeroRowStrips;
  // A cancelled page is cancelled halfway down, after the app has received some of it.
  if (settings_.cancelPage == pageNumber) plan.cancelAfterRows = g.height / 2;
  if (settings_.failPage == pageNumber) plan.failAfterRows = settings_.failAfterRows;
  // A stalled page stops delivering rows halfway down without ever ending.
  if (settings_.stallPage == pageNumber) plan.stallAfterRows = g.height / 2;
  return plan;
}

VirtualSource::Result VirtualSource::describePage(fb::sourcekit::PageDescription& page) {
  if (!openCurrentPage()) return failure(TWCC_OPERATIONERROR);
  const PageGeometry& g = page_->geometry();
  page.xResolution = g.xResolution;
  page.yResolution = g.yResolution;
  page.width = g.width;
  page.height = g.height;
  page.pixelType = static_cast<int>(g.pixelType);
  page.samplesPerPixel = samplesPerPixel(g.pixelType);
  page.bitsPerSample = bitsPerSample(g.pixelType);
  page.bitsPerPixel = bitsPerPixel(g.pixelType);
  return ok();
}

void VirtualSource::memoryBuffers(TW_SETUPMEMXFER& setup) {
  PageGeometry g = state() == 6 && openCurrentPage() ? page_->geometry() : configuredGeometry();
  const std::int64_t bytesPerRow = g.bytesPerLine() + settings_.rowPadding;
  const std::int64_t rows = g.height + settings_.extraRows;
  const std::int64_t stripRows = settings_.rowsPerStrip > 0 ? settings_.rowsPerStrip : rows;
  setup.MinBufSize = clampToUint32(bytesPerRow);
  setup.Preferred = clampToUint32(bytesPerRow * std::min(stripRows, rows));
  setup.MaxBufSize = clampToUint32(bytesPerRow * rows);
}

VirtualSource::PageAnswer VirtualSource::strip(TW_IMAGEMEMXFER& xfer) {
  if (transferEnded_) return {failure(TWCC_SEQERROR), false};
  if (!xfer.Memory.TheMem || (xfer.Memory.Flags & TWMF_HANDLE))
    return {failure(TWCC_BADVALUE), false};
  if (!openCurrentPage()) {
    // The page is lost; the application ends it like any failed page.
    transferEnded_ = true;
    xfer.Rows = xfer.BytesWritten = 0;
    return {failure(TWCC_OPERATIONERROR), true};
  }
  const PageGeometry& g = page_->geometry();
  if (!strips_) strips_.emplace(stripPlanFor(g, static_cast<std::int64_t>(pageIndex_) + 1));
  const std::int64_t line = g.bytesPerLine();
  const std::int64_t bytesPerRow = line + settings_.rowPadding;

  Strip strip = strips_->next(xfer.Memory.Length);
  if (strip.kind == Strip::Kind::BufferTooSmall) return {failure(TWCC_BADVALUE), false};
  if (strip.kind == Strip::Kind::Finished) return {failure(TWCC_SEQERROR), false};
  // A slow device: each strip takes its time to arrive.
  if (settings_.stripDelayMs > 0) pause_(std::chrono::milliseconds(settings_.stripDelayMs));

  xfer.Compression = TWCP_NONE;
  xfer.BytesPerRow = static_cast<TW_UINT32>(bytesPerRow);
  xfer.Columns = static_cast<TW_UINT32>(g.width);
  xfer.XOffset = 0;
  xfer.YOffset = static_cast<TW_UINT32>(strip.y0);
  xfer.Rows = static_cast<TW_UINT32>(strip.rows);
  xfer.BytesWritten = static_cast<TW_UINT32>(strip.rows * bytesPerRow);
  auto* out = static_cast<std::uint8_t*>(xfer.Memory.TheMem);
  for (std::int64_t r = 0; r < strip.rows; ++r) {
    std::uint8_t* row = out + r * bytesPerRow;
    page_->renderRow(strip.y0 + r, row);
    std::memset(row + line, kPaddingGarbage, static_cast<std::size_t>(bytesPerRow - line));
  }
  transferEnded_ = strips_->finished();
  switch (strip.kind) {
    case Strip::Kind::Cancel:
      return {{TWRC_CANCEL, TWCC_SUCCESS}, true};
    case Strip::Kind::Fail:
      fb::consolef("Zelvora Virtual Feeder: page %zu jammed after %lld rows", pageIndex_ + 1,
                   static_cast<long long>(strip.y0));
      return {failure(TWCC_PAPERJAM), true};
    default:
      return {{strip.last ? TWRC_XFERDONE : TWRC_SUCCESS, TWCC_SUCCESS}, true};
  }
}

VirtualSource::PageAnswer VirtualSource::filePage() {
  if (!openCurrentPage()) {
    transferEnded_ = true;
    return {failure(TWCC_OPERATIONERROR), true};
  }
  const auto pageNumber = static_cast<std::int64_t>(pageIndex_) + 1;
  if (settings_.cancelPage == pageNumber) {
    transferEnded_ = true;
    return {{TWRC_CANCEL, TWCC_SUCCESS}, true};
  }
  if (settings_.failPage == pageNumber) {
    fb::consolef("Zelvora Virtual Feeder: page %lld jammed", static_cast<long long>(pageNumber));
    transferEnded_ = true;
    return {failure(TWCC_PAPERJAM), true};
  }
  // A file that cannot be written leaves the page in the feeder for another try.
  auto file = transferFile();
  if (!file) return {failure(TWCC_FILEWRITEERROR), false};
  std::string error;
  const PageFileFormat format =
      fileFormat() == TWFF_TIFF ? PageFileFormat::Tiff : PageFileFormat::Bmp;
  if (!writePageFile(*page_, *file, format, &error)) {
    fb::consolef("Zelvora Virtual Feeder: %s", error.c_str());
    return {failure(TWCC_FILEWRITEERROR), false};
  }
  transferEnded_ = true;
  return {{TWRC_XFERDONE, TWCC_SUCCESS}, true};
}

std::size_t VirtualSource::nextPage() {
  if (pending_ > 0) --pending_;
  ++pageIndex_;
  page_.reset();
  strips_.reset();
  pageBroken_ = false;
  transferEnded_ = false;
  return pending_;
}

bool VirtualSource::takesFileFormat(TW_UINT16 format) const {
  return format == TWFF_BMP || format == TWFF_TIFF;
}

}  // namespace fb::virtualfeeder
