/*
 * Gives libtiff its I/O callbacks over one TiffMemory, so that a TIFF is read from bytes or
 * written into a vector without a file. openTiffMemory hands that struct to libtiff as the client
 * handle, and the I/O callbacks that need it cast it back through mem(). A non-null out means
 * writing, and position is the one cursor that reads, writes and seeks share. Errors go through
 * onError into the same struct, where the opener's caller finds them.
 */
#include "platform/image/tiff/TiffSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/image/CodecSupport.h"

namespace fb::image::detail {
namespace {

TiffMemory& mem(thandle_t h) {
  return *static_cast<TiffMemory*>(h);
}

// Writers read back too: libtiff follows the directory chain to link each new page.
const std::uint8_t* bytesOf(const TiffMemory& m) {
  return m.out ? m.out->data() : m.data;
}
std::uint64_t sizeOf(const TiffMemory& m) {
  return m.out ? m.out->size() : m.size;
}

tmsize_t readProc(thandle_t h, void* buf, tmsize_t n) {
  TiffMemory& m = mem(h);
  const std::uint64_t size = sizeOf(m);
  // At or past the end the answer is 0 bytes, and a request that crosses it is shortened: 100
  // bytes at position 200 of 250 yield 50.
  if (n < 0 || m.position >= size) return 0;
  std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), size - m.position);
  std::memcpy(buf, bytesOf(m) + m.position, count);
  m.position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t writeProc(thandle_t h, void* buf, tmsize_t n) {
  TiffMemory& m = mem(h);
  if (!m.out || n < 0) return -1;
  std::uint64_t end = m.position + static_cast<std::uint64_t>(n);
  try {
    if (end > m.out->size()) {
      if (end > m.out->capacity())
        m.out->reserve(std::max<std::uint64_t>(end, m.out->capacity() * 2));
      // Also zero-fills the gap left by a seek past the end: with 40 bytes held, writing 10 at
      // position 100 gives 110 bytes, of which 40 to 99 are zero.
      m.out->resize(end);
    }
  } catch (const std::bad_alloc&) {
    // An exception must not unwind through libtiff's C frames, so running out of memory becomes a
    // failed write.
    return -1;
  }
  std::memcpy(m.out->data() + m.position, buf, static_cast<std::size_t>(n));
  m.position = end;
  return n;
}

toff_t seekProc(thandle_t h, toff_t offset, int whence) {
  TiffMemory& m = mem(h);
  std::uint64_t size = sizeOf(m);
  std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.position : size;
  // A step of -20 from 100 arrives as 2^64 - 20 and the unsigned sum wraps to 80. For a reader, a
  // step to before the start wraps to a huge target, which the next check refuses.
  std::uint64_t target = base + offset;  // libtiff passes negative offsets wrapped
  // Writers may seek past the end before writing; readers may not.
  if (!m.out && target > m.size) return static_cast<toff_t>(-1);
  m.position = target;
  return target;
}

int closeProc(thandle_t) {
  // Nothing to release: the caller owns the memory.
  return 0;
}

toff_t sizeProc(thandle_t h) {
  return sizeOf(mem(h));
}

int mapProc(thandle_t h, void** base, toff_t* size) {
  TiffMemory& m = mem(h);
  if (m.out) return 0;
  *base = const_cast<std::uint8_t*>(m.data);  // mapped read-only: libtiff only reads it
  *size = m.size;
  return 1;
}

void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* m = static_cast<TiffMemory*>(user);
  // Only the first message is kept, as later ones often just follow from it.
  if (m->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    m->error = text;
  }
  return 1;  // handled: no process-wide handler runs
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

}  // namespace

void quietTiffGlobalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

TIFF* openTiffMemory(TiffMemory& memory, const char* mode) {
  quietTiffGlobalHandlers();
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) {
    memory.error = "not enough memory";
    return nullptr;
  }
  TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &memory);
  // No single allocation of libtiff's may pass the page limit, whatever a directory claims.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPageBytes));
  const bool reading = memory.out == nullptr;
  TIFF* tif =
      TIFFClientOpenExt("memory", mode, &memory, readProc, writeProc, seekProc, closeProc, sizeProc,
                        reading ? mapProc : nullptr, reading ? unmapProc : nullptr, options);
  TIFFOpenOptionsFree(options);
  if (!tif && memory.error.empty()) memory.error = "not a readable TIFF file";
  return tif;
}

}  // namespace fb::image::detail
