// The transfer triplets every source answers alike: the page description, the buffer sizes,
// the pending count and the file transfer's setup; the strips and files themselves are the
// source's own.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/foundation/Console.h"
#include "platform/twain/PascalString.h"
#include "sources/common/DataSource.h"

namespace fb::sourcekit {

namespace {

// The count a TWAIN record can carry: more sheets than it holds are reported as 0xFFFF, the
// standard's "an unknown number, at least one" (-1 as a signed count), never as a count that
// wrapped round to a small number or to 0.
TW_UINT16 reportedCount(std::size_t pending) {
  // Exactly 65535 sheets also give 0xFFFF, so from that count up the answer reads as unknown;
  // 65534 is the largest exact one.
  return pending > 0xFFFF ? TW_UINT16{0xFFFF} : static_cast<TW_UINT16>(pending);
}

// Rounds to the nearest 1/65536: 299.5 becomes 19628032, which splits into Whole 299 and Frac
// 0x8000. The upper clamp keeps Whole inside a signed 16-bit field, and negative values become 0.
TW_FIX32 toFix32(double value) {
  value = std::clamp(value, 0.0, 32767.0);
  auto fixed = static_cast<std::int64_t>(std::llround(value * 65536.0));
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(fixed >> 16);
  f.Frac = static_cast<TW_UINT16>(fixed & 0xFFFF);
  return f;
}

// The record is cleared before any field is set, so nothing the caller left in it survives behind
// a short name.
void fillFileSetup(TW_SETUPFILEXFER& setup, const std::string& name, TW_UINT16 format) {
  std::memset(&setup, 0, sizeof setup);
  fb::twain::toPascal(setup.FileName, name);
  setup.Format = format;
  setup.VRefNum = 0;
}

}  // namespace

// The page is described before the record is touched, so on failure the program gets the source's
// own result and its record stays as it was.
DataSource::Result DataSource::imageInfoGet(pTW_IDENTITY, void* data) {
  PageDescription page;
  Result described = describePage(page);
  if (described.rc != TWRC_SUCCESS) return described;
  auto* info = static_cast<TW_IMAGEINFO*>(data);
  std::memset(info, 0, sizeof *info);
  info->XResolution = toFix32(page.xResolution);
  info->YResolution = toFix32(page.yResolution);
  info->ImageWidth = static_cast<TW_INT32>(page.width);
  info->ImageLength = static_cast<TW_INT32>(page.height);
  info->SamplesPerPixel = static_cast<TW_INT16>(page.samplesPerPixel);
  // BitsPerSample has eight entries, hence the second bound. A page with three samples of 8 bits
  // fills entries 0 to 2, and the rest keep the 0 from the memset.
  for (int i = 0; i < page.samplesPerPixel && i < 8; ++i)
    info->BitsPerSample[i] = static_cast<TW_INT16>(page.bitsPerSample);
  info->BitsPerPixel = static_cast<TW_INT16>(page.bitsPerPixel);
  info->Planar = 0;
  info->PixelType = static_cast<TW_INT16>(page.pixelType);
  info->Compression = TWCP_NONE;
  return ok();
}

DataSource::Result DataSource::setupMemXferGet(pTW_IDENTITY, void* data) {
  memoryBuffers(*static_cast<TW_SETUPMEMXFER*>(data));
  return ok();
}

// Strip and file transfers both end here, so this is where they enter state 7. Without the
// transferring flag the state stays as it was, and the result is passed on either way.
DataSource::Result DataSource::pageAnswer(PageAnswer answer) {
  if (answer.transferring) state_ = 7;
  return answer.result;
}

DataSource::Result DataSource::imageMemXferGet(pTW_IDENTITY, void* data) {
  return pageAnswer(strip(*static_cast<TW_IMAGEMEMXFER*>(data)));
}

DataSource::Result DataSource::imageFileXferGet(pTW_IDENTITY, void*) {
  return pageAnswer(filePage());
}

// Only reads: below state 6 the answer is 0 without asking pagesPending(), and the state is not
// changed.
DataSource::Result DataSource::pendingGet(pTW_IDENTITY, void* data) {
  auto* pending = static_cast<TW_PENDINGXFERS*>(data);
  pending->Count = reportedCount(state_ >= 6 ? pagesPending() : 0);
  pending->EOJ = 0;
  return ok();
}

DataSource::Result DataSource::pendingEndXfer(pTW_IDENTITY, void* data) {
  auto* pending = static_cast<TW_PENDINGXFERS*>(data);
  // The sheet leaves the source whether it was transferred, cancelled or failed.
  const std::size_t left = nextPage();
  // The count left after the move decides the state: with 2 left the source returns to state 6 and
  // reports 2, while 0 closes the batch and drops it to state 5.
  if (left == 0) {
    endBatch();
    state_ = 5;
  } else {
    state_ = 6;
  }
  pending->Count = reportedCount(left);
  pending->EOJ = 0;
  return ok();
}

// Drops all remaining sheets at once through endBatch(), without stepping through nextPage().
DataSource::Result DataSource::pendingReset(pTW_IDENTITY, void* data) {
  auto* pending = static_cast<TW_PENDINGXFERS*>(data);
  endBatch();
  state_ = 5;
  pending->Count = 0;
  pending->EOJ = 0;
  return ok();
}

// Reports the reason on the console itself, so callers need only return a failure. It stores
// nothing.
std::optional<std::string> DataSource::defaultTransferPath(TW_UINT16 format) const {
  std::string error;
  auto path = defaultTransferFile(basics_.privateFolder, defaultFileName(format), &error);
  if (!path) fb::consolef("%s: no default transfer file: %s", basics_.name.c_str(), error.c_str());
  return path;
}

// The default path is worked out at the first need and then kept, so later calls and
// setupFileXferGet name the same file. A failure leaves fileName_ empty, and the next call tries
// again.
std::optional<std::string> DataSource::transferFile() {
  if (fileName_.empty()) {
    std::string error;
    auto path = defaultTransferFile(basics_.privateFolder, defaultFileName(fileFormat_), &error);
    if (!path) {
      fb::consolef("%s: no file to write the page into: %s", basics_.name.c_str(), error.c_str());
      return std::nullopt;
    }
    fileName_ = *path;
  }
  return fileName_;
}

// Answers from the default format alone; the name and format currently set are neither used nor
// changed.
DataSource::Result DataSource::setupFileXferGetDefault(pTW_IDENTITY, void* data) {
  const TW_UINT16 format = defaultFileFormat();
  auto path = defaultTransferPath(format);
  if (!path) return failure(TWCC_OPERATIONERROR);
  fillFileSetup(*static_cast<TW_SETUPFILEXFER*>(data), *path, format);
  return ok();
}

// Unlike the default query, this keeps the path it works out, so the file the program is told of
// is the one transferFile() later returns.
DataSource::Result DataSource::setupFileXferGet(pTW_IDENTITY, void* data) {
  if (fileName_.empty()) {
    auto path = defaultTransferPath(fileFormat_);
    if (!path) return failure(TWCC_OPERATIONERROR);
    fileName_ = *path;
  }
  fillFileSetup(*static_cast<TW_SETUPFILEXFER*>(data), fileName_, fileFormat_);
  return ok();
}

// Both checks come before both assignments, so a refused record leaves the previous name and
// format in force together.
DataSource::Result DataSource::setupFileXferSet(pTW_IDENTITY, void* data) {
  const auto* setup = static_cast<const TW_SETUPFILEXFER*>(data);
  std::string name = fb::twain::fromPascal(setup->FileName);
  // A NUL inside the name would end it early wherever it is used as a C string, naming a different
  // file.
  if (name.empty() || name.find('\0') != std::string::npos) return failure(TWCC_BADVALUE);
  if (!takesFileFormat(setup->Format)) return failure(TWCC_BADVALUE);
  fileName_ = name;
  fileFormat_ = setup->Format;
  return ok();
}

}  // namespace fb::sourcekit
