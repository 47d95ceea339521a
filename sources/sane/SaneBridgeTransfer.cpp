// The transfer triplets of the bridge: page descriptions, buffered memory strips, file transfer
// and the pending count.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/foundation/Console.h"
#include "platform/twain/PascalString.h"
#include "sources/common/DefaultTransferFile.h"
#include "sources/common/TwainTriplets.h"
#include "sources/sane/PageFile.h"
#include "sources/sane/SaneBridge.h"

namespace fb::sanebridge {

using fb::sourcekit::failure;
using fb::sourcekit::ok;

namespace {

TW_FIX32 toFix32(double value) {
  value = std::clamp(value, 0.0, 32767.0);
  auto fixed = static_cast<std::int64_t>(std::llround(value * 65536.0));
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(fixed >> 16);
  f.Frac = static_cast<TW_UINT16>(fixed & 0xFFFF);
  return f;
}

TW_UINT32 clampToUint32(std::int64_t v) {
  return static_cast<TW_UINT32>(
      std::clamp<std::int64_t>(v, 0, std::numeric_limits<TW_UINT32>::max()));
}

}  // namespace

SaneBridge::Result SaneBridge::imageInfoGet(pTW_IDENTITY, void* data) {
  if (!page_) return failure(TWCC_SEQERROR);
  auto* info = static_cast<TW_IMAGEINFO*>(data);
  std::memset(info, 0, sizeof *info);
  const TwainPixel pixel = page_->pixel();
  info->XResolution = toFix32(xResolution_);
  info->YResolution = toFix32(yResolution_);
  info->ImageWidth = static_cast<TW_INT32>(page_->width());
  info->ImageLength = static_cast<TW_INT32>(page_->height());
  info->SamplesPerPixel = static_cast<TW_INT16>(samplesPerPixel(pixel));
  for (int i = 0; i < samplesPerPixel(pixel); ++i)
    info->BitsPerSample[i] = static_cast<TW_INT16>(bitsPerSample(pixel));
  info->BitsPerPixel = static_cast<TW_INT16>(bitsPerPixel(pixel));
  info->Planar = 0;
  info->PixelType = static_cast<TW_INT16>(pixel);
  info->Compression = TWCP_NONE;
  return ok();
}

SaneBridge::Result SaneBridge::setupMemXferGet(pTW_IDENTITY, void* data) {
  auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
  if (page_) {
    const std::int64_t line = page_->bytesPerLine();
    setup->MinBufSize = clampToUint32(line);
    setup->Preferred = clampToUint32(line * std::min<std::int64_t>(page_->height(), 256));
    setup->MaxBufSize = clampToUint32(line * page_->height());
  } else {
    // No page yet: sizes that suit any line up to a large colour page.
    setup->MinBufSize = 64 * 1024;
    setup->Preferred = 1024 * 1024;
    setup->MaxBufSize = std::numeric_limits<TW_UINT32>::max();
  }
  return ok();
}

SaneBridge::Result SaneBridge::imageMemXferGet(pTW_IDENTITY, void* data) {
  auto* xfer = static_cast<TW_IMAGEMEMXFER*>(data);
  if (!page_ || transferEnded_) return failure(TWCC_SEQERROR);
  if (!xfer->Memory.TheMem || (xfer->Memory.Flags & TWMF_HANDLE)) return failure(TWCC_BADVALUE);
  const std::int64_t line = page_->bytesPerLine();
  // Whole rows only, and never past the buffer the program offers.
  const std::int64_t fits = static_cast<std::int64_t>(xfer->Memory.Length) / line;
  if (fits == 0) return failure(TWCC_BADVALUE);
  const std::int64_t y0 = page_->rowsDelivered();
  PageScan::Rows rows = page_->rows(static_cast<std::uint8_t*>(xfer->Memory.TheMem), fits);

  xfer->Compression = TWCP_NONE;
  xfer->BytesPerRow = static_cast<TW_UINT32>(line);
  xfer->Columns = static_cast<TW_UINT32>(page_->width());
  xfer->XOffset = 0;
  xfer->YOffset = static_cast<TW_UINT32>(y0);
  xfer->Rows = static_cast<TW_UINT32>(rows.count);
  xfer->BytesWritten = static_cast<TW_UINT32>(rows.count * line);
  state_ = 7;
  switch (rows.end) {
    case PageScan::Rows::End::More:
      return ok();
    case PageScan::Rows::End::Done:
      transferEnded_ = true;
      return {TWRC_XFERDONE, TWCC_SUCCESS};
    case PageScan::Rows::End::Cancelled:
      transferEnded_ = true;
      fb::console("Zelvora SANE Bridge: the page was cancelled at the device");
      return {TWRC_CANCEL, TWCC_SUCCESS};
    case PageScan::Rows::End::Failed:
      break;
  }
  transferEnded_ = true;
  const DeviceProblem problem = page_->problem().value_or(pageEndedEarly());
  fb::consolef("Zelvora SANE Bridge: page %lld ended after %lld of its rows",
               static_cast<long long>(pagesDone_ + 1),
               static_cast<long long>(page_->rowsDelivered()));
  tell(problem);
  return {TWRC_FAILURE, problem.cc};
}

SaneBridge::Result SaneBridge::imageFileXferGet(pTW_IDENTITY, void*) {
  // A page already begun in strips cannot go into a file as well.
  if (!page_ || transferEnded_ || page_->rowsDelivered() > 0) return failure(TWCC_SEQERROR);
  transferEnded_ = true;
  state_ = 7;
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
  if (got.end != PageScan::Rows::End::Done) {
    // A broken page is not written: a file the program named keeps what it held.
    if (got.end == PageScan::Rows::End::Cancelled) return {TWRC_CANCEL, TWCC_SUCCESS};
    const DeviceProblem problem = page_->problem().value_or(pageEndedEarly());
    tell(problem);
    return {TWRC_FAILURE, problem.cc};
  }
  std::string error;
  if (fileName_.empty()) {
    auto name = defaultFileName(&error);
    if (!name) {
      fb::consolef("Zelvora SANE Bridge: no file to write the page into: %s", error.c_str());
      return failure(TWCC_FILEWRITEERROR);
    }
    fileName_ = *name;
  }
  HeldPage held{page_->pixel(), page_->width(), page_->height(), xResolution_, yResolution_, &rows};
  if (!writePageFile(held, fileName_, fileFormat_, &error)) {
    fb::consolef("Zelvora SANE Bridge: %s", error.c_str());
    return failure(TWCC_FILEWRITEERROR);
  }
  return {TWRC_XFERDONE, TWCC_SUCCESS};
}

SaneBridge::Result SaneBridge::pendingGet(pTW_IDENTITY, void* data) {
  auto* pending = static_cast<TW_PENDINGXFERS*>(data);
  pending->Count = static_cast<TW_UINT16>(state_ >= 6 && page_ ? 1 : 0);
  pending->EOJ = 0;
  return ok();
}

SaneBridge::Result SaneBridge::pendingEndXfer(pTW_IDENTITY, void* data) {
  auto* pending = static_cast<TW_PENDINGXFERS*>(data);
  pending->EOJ = 0;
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
  if (!pageWhole || !batchGoesOn()) {
    endBatch();
    pending->Count = 0;
    return ok();
  }
  if (auto problem = startPage()) {
    // An empty feeder is the normal end of a batch; anything else is said.
    if (problem->status == SANE_STATUS_NO_DOCS)
      fb::consolef("Zelvora SANE Bridge: the feeder is empty after %lld pages",
                   static_cast<long long>(pagesDone_));
    else
      report(*problem);
    endBatch();
    pending->Count = 0;
    return ok();
  }
  state_ = 6;
  pending->Count = 1;
  return ok();
}

SaneBridge::Result SaneBridge::pendingReset(pTW_IDENTITY, void* data) {
  auto* pending = static_cast<TW_PENDINGXFERS*>(data);
  endBatch();
  pending->Count = 0;
  pending->EOJ = 0;
  return ok();
}

std::optional<std::string> SaneBridge::defaultFileName(std::string* error) const {
  return fb::sourcekit::defaultTransferFile(
      env_.privateFolder, std::string(kDefaultFileName) + "." + fileExtension(fileFormat_), error);
}

namespace {
void fillFileSetup(TW_SETUPFILEXFER& setup, const std::string& name, TW_UINT16 format) {
  std::memset(&setup, 0, sizeof setup);
  fb::twain::toPascal(setup.FileName, name);
  setup.Format = format;
  setup.VRefNum = 0;
}
}  // namespace

SaneBridge::Result SaneBridge::setupFileXferGetDefault(pTW_IDENTITY, void* data) {
  std::string error;
  auto name = defaultFileName(&error);
  if (!name) {
    fb::consolef("Zelvora SANE Bridge: no default transfer file: %s", error.c_str());
    return failure(TWCC_OPERATIONERROR);
  }
  fillFileSetup(*static_cast<TW_SETUPFILEXFER*>(data), *name, fileFormat_);
  return ok();
}

SaneBridge::Result SaneBridge::setupFileXferGet(pTW_IDENTITY origin, void* data) {
  if (fileName_.empty()) {
    std::string error;
    auto name = defaultFileName(&error);
    if (!name) {
      fb::consolef("Zelvora SANE Bridge: no default transfer file: %s", error.c_str());
      return failure(TWCC_OPERATIONERROR);
    }
    fileName_ = *name;
  }
  fillFileSetup(*static_cast<TW_SETUPFILEXFER*>(data), fileName_, fileFormat_);
  return ok();
}

SaneBridge::Result SaneBridge::setupFileXferSet(pTW_IDENTITY, void* data) {
  const auto* setup = static_cast<const TW_SETUPFILEXFER*>(data);
  std::string name = fb::twain::fromPascal(setup->FileName);
  if (name.empty() || name.find('\0') != std::string::npos) return failure(TWCC_BADVALUE);
  if (!fileFormatSupported(setup->Format)) return failure(TWCC_BADVALUE);
  fileName_ = name;
  fileFormat_ = setup->Format;
  return ok();
}

}  // namespace fb::sanebridge
