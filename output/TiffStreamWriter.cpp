/*
 * Lets libtiff write a TIFF through callbacks into a memory buffer, whose front is moved to the
 * output file piece by piece. `base_` is the file offset of the first byte in `tail_`; everything
 * before it is already written and can be neither read nor changed. Callers open, write through
 * the TIFF handle, settle finished parts between pages and call finish, which alone puts the file
 * in place. The first failure is kept in `status_` and stops later writes.
 */
#include "output/TiffStreamWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

TiffStreamWriter::TiffStreamWriter(OutputServices* services, const std::string& path)
    : file_(services, path) {}

TiffStreamWriter::~TiffStreamWriter() {
  // An unfinished file is dropped with its temporary (OutputFile's own rule).
  if (tiff_) TIFFCleanup(tiff_);
}

fb::Status TiffStreamWriter::open() {
  status_ = file_.open();
  if (!status_) return status_;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return status_ = fb::Status(fb::StatusCode::Failed, "not enough memory");
  TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffStreamWriter::onError, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffStreamWriter::onWarning, this);
  // No mapping: libtiff writes through the procs only.
  tiff_ = TIFFClientOpenExt("merged", "wm", this, &readProc, &writeProc, &seekProc, &closeProc,
                            &sizeProc, nullptr, nullptr, options);
  TIFFOpenOptionsFree(options);
  // A callback may already have recorded a more exact failure, which is then kept.
  if (!tiff_ && status_) status_ = fb::Status(fb::StatusCode::Failed, "TIFF: " + libraryError_);
  return status_;
}

// Moves the bytes before `offset` out of memory. With `base_` 1000 and 500 bytes held, settling to
// 1200 writes 200 bytes, keeps 300 and sets `base_` to 1200. Settle only what libtiff will not
// touch again: it goes back to the last directory to link the next one.
bool TiffStreamWriter::settle(std::uint64_t offset) {
  if (!status_) return false;
  offset = std::clamp(offset, base_, size());
  const auto count = static_cast<std::size_t>(offset - base_);
  if (count == 0) return true;
  fb::Status written = file_.write(tail_.data(), count);
  if (!written) {
    fail(written);
    return false;
  }
  tail_.erase(tail_.begin(), tail_.begin() + static_cast<std::ptrdiff_t>(count));
  base_ = offset;
  return true;
}

fb::Status TiffStreamWriter::finish() {
  if (tiff_) {
    // TIFFClose flushes a directory still pending; it writes through the procs and then calls
    // closeProc, which leaves the file open for the place below.
    TIFF* t = tiff_;
    // Cleared before closing so that the destructor does not release the same handle again.
    tiff_ = nullptr;
    TIFFClose(t);
  }
  // Checked only after the close, because its last flush can still fail in writeProc.
  if (!status_) return status_;
  // An error libtiff reported without any failed file write also keeps the file from being placed.
  if (!libraryError_.empty()) return fb::Status(fb::StatusCode::Failed, "TIFF: " + libraryError_);
  if (!settle(size())) return status_;
  return status_ = file_.place();
}

void TiffStreamWriter::fail(fb::Status status) {
  // Later failures are usually consequences of the first, so they do not replace it.
  if (status_) status_ = std::move(status);
}

tmsize_t TiffStreamWriter::readProc(thandle_t h, void* buf, tmsize_t n) {
  auto& w = *static_cast<TiffStreamWriter*>(h);
  // Only the kept tail can be read back; libtiff reads only the previous directory.
  if (n < 0 || w.position_ < w.base_) return -1;
  const std::uint64_t end = w.size();
  if (w.position_ >= end) return 0;
  const auto count = static_cast<std::size_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(n), end - w.position_));
  std::memcpy(buf, w.tail_.data() + (w.position_ - w.base_), count);
  w.position_ += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t TiffStreamWriter::writeProc(thandle_t h, void* buf, tmsize_t n) {
  auto& w = *static_cast<TiffStreamWriter*>(h);
  if (n < 0 || !w.status_) return -1;
  // Those bytes have left memory, and the file is only appended to, so the write must fail.
  if (w.position_ < w.base_) {
    w.fail(fb::Status(fb::StatusCode::Failed, "TIFF: a settled part of the file was rewritten"));
    return -1;
  }
  const std::uint64_t end = w.position_ + static_cast<std::uint64_t>(n);
  try {
    // A seek past the end (a directory's word alignment) leaves zero bytes in between.
    if (end > w.size()) w.tail_.resize(static_cast<std::size_t>(end - w.base_));
  } catch (const std::bad_alloc&) {
    w.fail(fb::Status(fb::StatusCode::Failed, "TIFF: not enough memory"));
    return -1;
  }
  std::memcpy(w.tail_.data() + (w.position_ - w.base_), buf, static_cast<std::size_t>(n));
  w.position_ = end;
  return n;
}

toff_t TiffStreamWriter::seekProc(thandle_t h, toff_t offset, int whence) {
  auto& w = *static_cast<TiffStreamWriter*>(h);
  const std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? w.position_ : w.size();
  // Unsigned addition wraps, so from position 100 an offset of -8 gives 92. The range is not
  // checked here but when reading or writing.
  w.position_ = base + offset;  // libtiff passes negative offsets wrapped
  return w.position_;
}

int TiffStreamWriter::closeProc(thandle_t) {
  return 0;
}

toff_t TiffStreamWriter::sizeProc(thandle_t h) {
  return static_cast<TiffStreamWriter*>(h)->size();
}

int TiffStreamWriter::onError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto& w = *static_cast<TiffStreamWriter*>(user);
  // Only the first message is kept, cut to 511 characters; finish and open report it.
  if (w.libraryError_.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    w.libraryError_ = text;
  }
  return 1;
}

int TiffStreamWriter::onWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}
