// The transfer triplets of the virtual feeder: page descriptions, buffered memory strips, file
// transfer and the pending count.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/foundation/Console.h"
#include "sources/common/DefaultTransferFile.h"
#include "sources/common/PascalString.h"
#include "sources/common/TwainTriplets.h"
#include "sources/virtual/VirtualSource.h"

namespace fb::virtualfeeder {

using fb::sourcekit::failure;
using fb::sourcekit::ok;

namespace {

// Splits a value into 16.16 fixed point: 200.5 becomes 13139968, so Whole is 200 and Frac 32768.
// The shift rounds down, so -0.5 is stored as Whole -1 plus Frac 32768. Whole is a signed 16-bit
// field, so values must stay below 32768.
TW_FIX32 toFix32(double value) {
  auto fixed = static_cast<std::int64_t>(std::llround(value * 65536.0));
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(fixed >> 16);
  f.Frac = static_cast<TW_UINT16>(fixed & 0xFFFF);
  return f;
}

// Sizes are computed in 64 bits and capped here, so a huge page reports the largest 32-bit value
// instead of wrapping to a small one.
TW_UINT32 clampToUint32(std::int64_t v) {
  return static_cast<TW_UINT32>(
      std::clamp<std::int64_t>(v, 0, std::numeric_limits<TW_UINT32>::max()));
}

}  // namespace

bool VirtualSource::openCurrentPage() {
  if (page_) return true;
  // A page that failed once is not tried again, which also keeps the console to one line per page;
  // pendingEndXfer() clears the flag for the next sheet.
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

// Turns the settings into a plan for one page. pageNumber counts from 1, as the page settings do,
// while pageIndex_ counts from 0.
StripPlan VirtualSource::stripPlanFor(const PageGeometry& g, std::int64_t pageNumber) const {
  StripPlan plan;
  plan.height = g.height;
  plan.extraRows = settings_.extraRows;
  plan.rowsPerStrip = settings_.rowsPerStrip;
  // Padding counts towards the row size, so the sequencer fits only padded rows: a 300-byte line
  // with 4 bytes of padding lets a 1000-byte buffer take 3 rows.
  plan.bytesPerRow = g.bytesPerLine() + settings_.rowPadding;
  plan.zeroRowStrips = settings_.zeroRowStrips;
  // A cancelled page is cancelled halfway down, after the app has received some of it.
  if (settings_.cancelPage == pageNumber) plan.cancelAfterRows = g.height / 2;
  if (settings_.failPage == pageNumber) plan.failAfterRows = settings_.failAfterRows;
  // A stalled page stops delivering rows halfway down without ever ending.
  if (settings_.stallPage == pageNumber) plan.stallAfterRows = g.height / 2;
  return plan;
}

// Describes the current page, opening it if necessary, and leaves the state as it is.
VirtualSource::Result VirtualSource::imageInfoGet(pTW_IDENTITY, void* data) {
  auto* info = static_cast<TW_IMAGEINFO*>(data);
  if (!openCurrentPage()) return failure(TWCC_OPERATIONERROR);
  const PageGeometry& g = page_->geometry();
  // Clears the BitsPerSample entries beyond the samples this page has.
  std::memset(info, 0, sizeof *info);
  info->XResolution = toFix32(g.xResolution);
  info->YResolution = toFix32(g.yResolution);
  info->ImageWidth = static_cast<TW_INT32>(g.width);
  info->ImageLength = static_cast<TW_INT32>(g.height);
  info->SamplesPerPixel = static_cast<TW_INT16>(samplesPerPixel(g.pixelType));
  for (int i = 0; i < samplesPerPixel(g.pixelType); ++i)
    info->BitsPerSample[i] = static_cast<TW_INT16>(bitsPerSample(g.pixelType));
  info->BitsPerPixel = static_cast<TW_INT16>(bitsPerPixel(g.pixelType));
  info->Planar = 0;
  // The cast works because the enum's values 0, 1 and 2 equal TWAIN's TWPT_BW, TWPT_GRAY and
  // TWPT_RGB; renumbering the enum would break it.
  info->PixelType = static_cast<TW_INT16>(g.pixelType);
  info->Compression = TWCP_NONE;
  return ok();
}

VirtualSource::Result VirtualSource::setupMemXferGet(pTW_IDENTITY, void* data) {
  auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
  // In state 6 the sizes come from the page about to be sent; otherwise, or when it cannot be
  // opened, from the settings.
  PageGeometry g = state_ == 6 && openCurrentPage() ? page_->geometry() : configuredGeometry();
  const std::int64_t bytesPerRow = g.bytesPerLine() + settings_.rowPadding;
  const std::int64_t rows = g.height + settings_.extraRows;
  const std::int64_t stripRows = settings_.rowsPerStrip > 0 ? settings_.rowsPerStrip : rows;
  // One padded row is the least the sequencer accepts.
  setup->MinBufSize = clampToUint32(bytesPerRow);
  // With 304-byte rows, 16 rows a strip and a 100-row page, this is 4864 and the maximum 30400.
  // The min keeps a strip setting larger than the page from inflating it.
  setup->Preferred = clampToUint32(bytesPerRow * std::min(stripRows, rows));
  setup->MaxBufSize = clampToUint32(bytesPerRow * rows);
  return ok();
}

// Delivers one strip per call. The sequencer chooses the rows, this method renders them into the
// application's buffer, and the strip's kind becomes the return code.
VirtualSource::Result VirtualSource::imageMemXferGet(pTW_IDENTITY, void* data) {
  auto* xfer = static_cast<TW_IMAGEMEMXFER*>(data);
  // Once the page has ended, further calls are sequence errors until pendingEndXfer() or another
  // reset clears the flag.
  if (transferEnded_) return failure(TWCC_SEQERROR);
  // Rows are written directly through TheMem, so a memory handle, which would need locking first,
  // is refused.
  if (!xfer->Memory.TheMem || (xfer->Memory.Flags & TWMF_HANDLE)) return failure(TWCC_BADVALUE);
  if (!openCurrentPage()) {
    // The page is lost; the application ends it like any failed page.
    transferEnded_ = true;
    state_ = 7;
    xfer->Rows = xfer->BytesWritten = 0;
    return failure(TWCC_OPERATIONERROR);
  }
  const PageGeometry& g = page_->geometry();
  // Built once per page and kept between calls, because it remembers how many rows were sent.
  if (!strips_) strips_.emplace(stripPlanFor(g, static_cast<std::int64_t>(pageIndex_) + 1));
  const std::int64_t line = g.bytesPerLine();
  const std::int64_t bytesPerRow = line + settings_.rowPadding;

  Strip strip = strips_->next(xfer->Memory.Length);
  // Returns before the record or the state changes, so the application can call again with a
  // larger buffer.
  if (strip.kind == Strip::Kind::BufferTooSmall) return failure(TWCC_BADVALUE);
  if (strip.kind == Strip::Kind::Finished) return failure(TWCC_SEQERROR);

  xfer->Compression = TWCP_NONE;
  xfer->BytesPerRow = static_cast<TW_UINT32>(bytesPerRow);
  xfer->Columns = static_cast<TW_UINT32>(g.width);
  xfer->XOffset = 0;
  xfer->YOffset = static_cast<TW_UINT32>(strip.y0);
  xfer->Rows = static_cast<TW_UINT32>(strip.rows);
  // Cannot exceed the buffer, since the sequencer divided its length by this same row size. Strips
  // without rows, including cancel and failure, report 0.
  xfer->BytesWritten = static_cast<TW_UINT32>(strip.rows * bytesPerRow);
  auto* out = static_cast<std::uint8_t*>(xfer->Memory.TheMem);
  for (std::int64_t r = 0; r < strip.rows; ++r) {
    std::uint8_t* row = out + r * bytesPerRow;
    // With extraRows set, the row number asked for here can pass the page's height.
    page_->renderRow(strip.y0 + r, row);
    // The padding starts right after the packed line and is empty when rowPadding is 0.
    std::memset(row + line, kPaddingGarbage, static_cast<std::size_t>(bytesPerRow - line));
  }
  state_ = 7;
  // True after the last strip, a cancel or a failure, but not during a stall, which goes on
  // answering with empty strips.
  transferEnded_ = strips_->finished();
  switch (strip.kind) {
    case Strip::Kind::Cancel:
      return {TWRC_CANCEL, TWCC_SUCCESS};
    case Strip::Kind::Fail:
      fb::consolef("Zelvora Virtual Feeder: page %zu jammed after %lld rows", pageIndex_ + 1,
                   static_cast<long long>(strip.y0));
      return failure(TWCC_PAPERJAM);
    default:
      return {strip.last ? TWRC_XFERDONE : TWRC_SUCCESS, TWCC_SUCCESS};
  }
}

// Transfers the whole page in one call. Planned cancels and jams are answered before any file is
// written, and a cancel wins when both name the same page.
VirtualSource::Result VirtualSource::imageFileXferGet(pTW_IDENTITY, void*) {
  if (!openCurrentPage()) {
    transferEnded_ = true;
    state_ = 7;
    return failure(TWCC_OPERATIONERROR);
  }
  const auto pageNumber = static_cast<std::int64_t>(pageIndex_) + 1;
  if (settings_.cancelPage == pageNumber) {
    transferEnded_ = true;
    state_ = 7;
    return {TWRC_CANCEL, TWCC_SUCCESS};
  }
  if (settings_.failPage == pageNumber) {
    fb::consolef("Zelvora Virtual Feeder: page %lld jammed", static_cast<long long>(pageNumber));
    transferEnded_ = true;
    state_ = 7;
    return failure(TWCC_PAPERJAM);
  }
  std::string error;
  if (fileName_.empty()) {
    auto name = defaultFileName(&error);
    if (!name) {
      fb::consolef("Zelvora Virtual Feeder: no file to write the page into: %s", error.c_str());
      return failure(TWCC_FILEWRITEERROR);
    }
    // The default name is kept, so the following transfers use it too until the application sets
    // another.
    fileName_ = *name;
  }
  // When writing fails, the state and the open page stay as they were, so the page is still
  // current and has not left the feeder.
  if (!writePageFile(*page_, fileName_, fileFormat_, &error)) {
    fb::consolef("Zelvora Virtual Feeder: %s", error.c_str());
    return failure(TWCC_FILEWRITEERROR);
  }
  transferEnded_ = true;
  state_ = 7;
  return {TWRC_XFERDONE, TWCC_SUCCESS};
}

namespace {

// The count a TWAIN record can carry: more sheets than it holds are reported as 0xFFFF, the
// standard's "an unknown number, at least one" (-1 as a signed count), never as a count that
// wrapped round to a small number or to 0.
TW_UINT16 reportedCount(std::size_t pending) {
  return pending > 0xFFFF ? TW_UINT16{0xFFFF} : static_cast<TW_UINT16>(pending);
}

}  // namespace

VirtualSource::Result VirtualSource::pendingGet(pTW_IDENTITY, void* data) {
  auto* pending = static_cast<TW_PENDINGXFERS*>(data);
  // Below state 6 no transfer is under way, so the count is reported as 0 whatever pending_ holds.
  pending->Count = reportedCount(state_ >= 6 ? pending_ : 0);
  pending->EOJ = 0;
  return ok();
}

// Ends the current page and moves to the next sheet. With three sheets, the first call leaves two
// pending, index 1 and state 6; the third empties the feeder and goes to state 5.
VirtualSource::Result VirtualSource::pendingEndXfer(pTW_IDENTITY, void* data) {
  auto* pending = static_cast<TW_PENDINGXFERS*>(data);
  // The sheet leaves the feeder whether it was transferred, cancelled or failed.
  if (pending_ > 0) --pending_;
  ++pageIndex_;
  // The page and its sequencer must go together: a leftover page would be sent again, and a
  // leftover sequencer would continue from the old row count.
  page_.reset();
  strips_.reset();
  pageBroken_ = false;
  transferEnded_ = false;
  if (pending_ == 0) {
    emptyFeeder();
    state_ = 5;
  } else {
    state_ = 6;
  }
  pending->Count = reportedCount(pending_);
  pending->EOJ = 0;
  return ok();
}

// Drops all remaining sheets at once and returns to state 5, instead of stepping through them as
// pendingEndXfer() does.
VirtualSource::Result VirtualSource::pendingReset(pTW_IDENTITY, void* data) {
  auto* pending = static_cast<TW_PENDINGXFERS*>(data);
  emptyFeeder();
  state_ = 5;
  pending->Count = 0;
  pending->EOJ = 0;
  return ok();
}

std::optional<std::string> VirtualSource::defaultFileName(std::string* error) const {
  return fb::sourcekit::defaultTransferFile(env_.privateFolder, kDefaultFileName, error);
}

namespace {
void fillFileSetup(TW_SETUPFILEXFER& setup, const std::string& name, PageFileFormat format) {
  // Zeroing first leaves no stale bytes in the record around the name.
  std::memset(&setup, 0, sizeof setup);
  fb::sourcekit::setPascalString(setup.FileName, sizeof setup.FileName, name);
  setup.Format = format == PageFileFormat::Tiff ? TWFF_TIFF : TWFF_BMP;
  setup.VRefNum = 0;
}
}  // namespace

// Reports the default name and BMP without storing either, so a file the application chose stays
// in force.
VirtualSource::Result VirtualSource::setupFileXferGetDefault(pTW_IDENTITY, void* data) {
  std::string error;
  auto name = defaultFileName(&error);
  if (!name) {
    fb::consolef("Zelvora Virtual Feeder: no default transfer file: %s", error.c_str());
    return failure(TWCC_OPERATIONERROR);
  }
  fillFileSetup(*static_cast<TW_SETUPFILEXFER*>(data), *name, PageFileFormat::Bmp);
  return ok();
}

VirtualSource::Result VirtualSource::setupFileXferGet(pTW_IDENTITY origin, void* data) {
  if (fileName_.empty()) {
    std::string error;
    auto name = defaultFileName(&error);
    if (!name) {
      fb::consolef("Zelvora Virtual Feeder: no default transfer file: %s", error.c_str());
      return failure(TWCC_OPERATIONERROR);
    }
    // Stored so that the file reported here is the one a later transfer writes to.
    fileName_ = *name;
  }
  fillFileSetup(*static_cast<TW_SETUPFILEXFER*>(data), fileName_, fileFormat_);
  return ok();
}

// Checks both name and format before storing either, so a rejected request leaves the earlier
// choice intact.
VirtualSource::Result VirtualSource::setupFileXferSet(pTW_IDENTITY, void* data) {
  const auto* setup = static_cast<const TW_SETUPFILEXFER*>(data);
  std::string name = fb::sourcekit::pascalString(setup->FileName, sizeof setup->FileName);
  // A Pascal string carries its length and can contain a zero byte, where a C file call would cut
  // the path short.
  if (name.empty() || name.find('\0') != std::string::npos) return failure(TWCC_BADVALUE);
  PageFileFormat format;
  if (setup->Format == TWFF_BMP)
    format = PageFileFormat::Bmp;
  else if (setup->Format == TWFF_TIFF)
    format = PageFileFormat::Tiff;
  else
    return failure(TWCC_BADVALUE);
  fileName_ = name;
  fileFormat_ = format;
  return ok();
}

}  // namespace fb::virtualfeeder
