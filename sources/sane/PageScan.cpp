#include "sources/sane/PageScan.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/foundation/Console.h"

namespace fb::sanebridge {

namespace {
// What one read asks for at most; a chunk may hold many lines or just part of one.
constexpr std::size_t kChunkBytes = 256 * 1024;
}  // namespace

PageScan::PageScan(SaneBackend& sane, SANE_Handle handle, DeviceReader& reader, PageLimits limits)
    : sane_(sane), handle_(handle), reader_(reader), limits_(limits) {}

std::chrono::milliseconds PageScan::timeLeft() const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      *deadline_ - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

// Keeps the first problem, since later ones tend to follow from it, and returns false so that
// callers can return its result directly.
bool PageScan::fail(const DeviceProblem& problem) {
  if (!problem_) problem_ = problem;
  return false;
}

bool PageScan::begin(bool holdWhole) {
  SANE_Parameters p{};
  SANE_Status status = sane_.getParameters(handle_, &p);
  if (status != SANE_STATUS_GOOD) {
    fail(problemFor(status, DeviceStep::Start));
    earlyEnd_ = true;
    return false;
  }
  std::string why;
  auto layout = frameLayout(p, &why);
  if (!layout) {
    fb::consolef("Zelvora SANE Bridge: the page cannot be used: %s", why.c_str());
    fail(unusablePage());
    earlyEnd_ = true;
    return false;
  }
  first_ = *layout;
  reader_.beginFrame();
  chunk_.resize(kChunkBytes);
  // Streaming needs the height in advance and whole pixels in each line. With one channel per
  // frame, a row is finished only when the last channel has come.
  held_ = holdWhole || !first_.lengthKnown() || first_.singleChannel();
  if (!held_) {
    height_ = first_.lines;
    line_.resize(static_cast<std::size_t>(first_.deviceBytesPerLine));
    // The first line is read now: a sheet that jams as it is fed, or a device that sends
    // nothing, fails the start of the page instead of giving an empty one.
    bool endOfFrame = false;
    if (!nextDeviceLine(endOfFrame)) {
      if (endOfFrame) fail(pageEndedEarly());
      earlyEnd_ = true;
      return false;
    }
    // Tells rows that line_ already holds the first line, which would otherwise be overwritten
    // unseen.
    lineReady_ = true;
    return true;
  }
  holdWholePage();
  // A held page that broke off after some rows still begins well: rows hands those out and then
  // reports the failure.
  if (height_ == 0) {
    if (!problem_) fail(pageEndedEarly());
    earlyEnd_ = true;
    return false;
  }
  return true;
}

// Fills line_ (of line_.size() bytes) from the device. False at the end of the frame
// (endOfFrame set, a partial line dropped) or on a failure (problem_ set).
bool PageScan::nextDeviceLine(bool& endOfFrame) {
  endOfFrame = false;
  // A line begun before a read came back without an answer goes on where it stopped.
  if (!waiting_) lineFill_ = 0;
  waiting_ = false;
  while (lineFill_ < line_.size()) {
    if (chunkPos_ == chunkLen_) {
      ReadResult r = deadline_ ? reader_.readFor(chunk_.data(), chunk_.size(), timeLeft())
                               : reader_.read(chunk_.data(), chunk_.size());
      if (r.kind == ReadResult::Kind::Pending) {
        waiting_ = true;
        return false;
      }
      if (r.kind == ReadResult::Kind::EndOfFrame) {
        endOfFrame = true;
        return false;
      }
      if (r.kind == ReadResult::Kind::Failed) return fail(r.problem);
      chunkPos_ = 0;
      chunkLen_ = r.length;
    }
    const std::size_t n = std::min(chunkLen_ - chunkPos_, line_.size() - lineFill_);
    std::memcpy(line_.data() + lineFill_, chunk_.data() + chunkPos_, n);
    chunkPos_ += n;
    lineFill_ += n;
  }
  return true;
}

bool PageScan::growTo(std::int64_t rows) {
  const std::int64_t line = bytesPerLine();
  if (rows * line > limits_.maxHeldBytes || rows > 0x7FFFFFFF) {
    fb::consolef("Zelvora SANE Bridge: the page is larger than the %lld bytes it may hold",
                 static_cast<long long>(limits_.maxHeldBytes));
    return fail(pageTooLarge());
  }
  const auto bytes = static_cast<std::size_t>(rows * line);
  // The buffer never shrinks: a later channel frame runs over rows that are already there.
  if (bytes <= rows_.size()) return true;
  try {
    // Rows are added one at a time, so the capacity doubles to keep copying rare, but not past the
    // limit: with 10 MB held and a limit of 15 MB it grows to 15, not 20.
    if (bytes > rows_.capacity())
      rows_.reserve(
          std::max(bytes, std::min<std::size_t>(rows_.capacity() * 2,
                                                static_cast<std::size_t>(limits_.maxHeldBytes))));
    // New rows start as zeros, so a channel that ends early leaves zeros rather than leftovers.
    rows_.resize(bytes, 0);
  } catch (const std::bad_alloc&) {
    fb::consolef("Zelvora SANE Bridge: no memory for a page of %lld bytes",
                 static_cast<long long>(bytes));
    return fail(pageTooLarge());
  }
  return true;
}

// Reads one frame of a held page into its rows. False when the page cannot go on.
bool PageScan::readHeldFrame(const FrameLayout& frame, std::int64_t& frameRows) {
  line_.resize(static_cast<std::size_t>(frame.deviceBytesPerLine));
  chunkPos_ = chunkLen_ = 0;
  frameRows = 0;
  std::int64_t overrun = 0;
  const std::int64_t line = bytesPerLine();
  for (;;) {
    bool endOfFrame = false;
    if (!nextDeviceLine(endOfFrame)) {
      if (!endOfFrame) return false;
      // Only a frame that announced its length can be too short. The rows read so far stay counted
      // in height_.
      if (frame.lengthKnown() && frameRows < frame.lines) return fail(pageEndedEarly());
      return true;
    }
    // Extra lines are read and dropped, because the frame must reach its end before the next can
    // start. With lines of 1000 bytes and an allowance of 2500, the third extra line fails the
    // page.
    if (frame.lengthKnown() && frameRows >= frame.lines) {
      overrun += static_cast<std::int64_t>(line_.size());
      if (overrun > limits_.maxOverrunBytes)
        return fail(problemFor(SANE_STATUS_IO_ERROR, DeviceStep::Read));
      continue;
    }
    if (!growTo(frameRows + 1)) return false;
    // Taken after growTo, which may have moved the buffer.
    std::uint8_t* row = rows_.data() + frameRows * line;
    if (frame.singleChannel())
      placeChannel(frame, line_.data(), row);
    else
      convertLine(frame, line_.data(), row);
    ++frameRows;
    // Each channel frame counts from the top again, so the tallest one sets the height: 100 rows,
    // then 98, leaves 100.
    height_ = std::max(height_, frameRows);
  }
}

// Starts the page's next frame. False on a failure (problem_ set).
bool PageScan::nextFrame(FrameLayout& frame) {
  SANE_Status status = sane_.start(handle_);
  if (status != SANE_STATUS_GOOD) return fail(problemFor(status, DeviceStep::Start));
  SANE_Parameters p{};
  status = sane_.getParameters(handle_, &p);
  if (status != SANE_STATUS_GOOD) return fail(problemFor(status, DeviceStep::Start));
  std::string why;
  auto layout = frameLayout(p, &why);
  if (!layout) {
    fb::consolef("Zelvora SANE Bridge: a frame of the page cannot be used: %s", why.c_str());
    return fail(unusablePage());
  }
  // frame changes only on success; after a failure it still describes the frame before.
  frame = *layout;
  reader_.beginFrame();
  return true;
}

void PageScan::holdWholePage() {
  FrameLayout frame = first_;
  for (;;) {
    std::int64_t frameRows = 0;
    if (!readHeldFrame(frame, frameRows)) {
      earlyEnd_ = true;
      return;
    }
    if (frame.lastFrame) break;
    if (!nextFrame(frame)) {
      earlyEnd_ = true;
      return;
    }
    if (!continuesPage(first_, frame)) {
      // Not part of this page's pixels: read and dropped, as are any frames after it.
      for (;;) {
        dropRestOfFrame(limits_.maxOverrunBytes);
        if (problem_ || frame.lastFrame) break;
        if (!nextFrame(frame)) break;
      }
      break;
    }
  }
  // A failure while dropping foreign frames clears only complete_. The page's own rows are all
  // there, so earlyEnd_ stays unset and rows still ends with Done.
  complete_ = !problem_;
}

// Reads and drops what is left of the current frame, up to `allowance` bytes.
void PageScan::dropRestOfFrame(std::int64_t allowance) {
  // Bytes already fetched but not used count against the allowance too.
  std::int64_t dropped = static_cast<std::int64_t>(chunkLen_ - chunkPos_);
  chunkPos_ = chunkLen_ = 0;
  for (;;) {
    if (dropped > allowance) {
      fb::console("Zelvora SANE Bridge: the device sends more than its page; the page is ended");
      fail(problemFor(SANE_STATUS_IO_ERROR, DeviceStep::Read));
      return;
    }
    ReadResult r = reader_.read(chunk_.data(), chunk_.size());
    if (r.kind == ReadResult::Kind::EndOfFrame) return;
    if (r.kind == ReadResult::Kind::Failed) {
      fail(r.problem);
      return;
    }
    dropped += static_cast<std::int64_t>(r.length);
  }
}

void PageScan::finishStreamedPage() {
  // The device still has to say that the frame is over; what it sends beyond the announced
  // lines is dropped, and so are any frames that follow.
  FrameLayout frame = first_;
  for (;;) {
    dropRestOfFrame(limits_.maxOverrunBytes);
    // Frames after the first are started only to be emptied, until one says it is the last.
    if (problem_ || frame.lastFrame) break;
    if (!nextFrame(frame)) break;
  }
  complete_ = !problem_;
}

PageScan::Rows PageScan::rows(std::uint8_t* out, std::int64_t maxRows,
                              std::optional<std::chrono::milliseconds> slice) {
  Rows result;
  deadline_.reset();
  if (slice) deadline_ = std::chrono::steady_clock::now() + *slice;
  const std::int64_t line = bytesPerLine();
  if (held_) {
    const std::int64_t n =
        std::clamp<std::int64_t>(height_ - delivered_, 0, std::max<std::int64_t>(maxRows, 0));
    if (n > 0)
      std::memcpy(out, rows_.data() + delivered_ * line, static_cast<std::size_t>(n * line));
    delivered_ += n;
    result.count = n;
  } else {
    while (result.count < maxRows && delivered_ < height_) {
      bool endOfFrame = false;
      if (lineReady_) {
        lineReady_ = false;
      } else if (!nextDeviceLine(endOfFrame)) {
        // No answer within the slice: the rows so far now, the rest with the next call.
        if (waiting_) break;
        if (endOfFrame) fail(pageEndedEarly());
        earlyEnd_ = true;
        break;
      }
      convertLine(first_, line_.data(), out + result.count * line);
      ++result.count;
      ++delivered_;
    }
    deadline_.reset();
    if (!earlyEnd_ && delivered_ == height_ && !finished_) {
      finished_ = true;
      finishStreamedPage();
    }
  }
  deadline_.reset();
  if (earlyEnd_ && (!held_ || delivered_ == height_))
    result.end = problem_ && problem_->rc == TWRC_CANCEL ? Rows::End::Cancelled : Rows::End::Failed;
  else if (delivered_ == height_)
    result.end = Rows::End::Done;
  return result;
}

}  // namespace fb::sanebridge
