#pragma once
// One page from the device, as TWAIN rows.
//
// A page of known length in one frame is streamed: rows are read from the device as the program
// asks for them, so a large page never sits whole in memory. A page of unknown length (a hand
// scanner, lines = -1) or of three frames (one per colour) is read whole first, since its
// length or its pixels are known only at its end; the same is done for every page when the
// caller asks (file transfer).
//
// A page that ends early (a device status, the data running out, a stall) keeps the rows that
// arrived: rows() delivers them and then reports the problem. A page that brings not one whole
// row (a sheet that jams as it is fed) is no page: begin() fails with the problem.
// Frames after the page's own ones (for example an infrared frame) are read and dropped.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "sources/sane/DeviceProblem.h"
#include "sources/sane/DeviceReader.h"
#include "sources/sane/PixelFormat.h"
#include "sources/sane/SaneBackend.h"

namespace fb::sanebridge {

struct PageLimits {
  // The most a page held whole may take; larger pages fail as too large.
  std::int64_t maxHeldBytes = std::int64_t{2} << 30;
  // Bytes a device may send beyond a page's announced lines before it counts as broken.
  std::int64_t maxOverrunBytes = std::int64_t{64} << 20;
};

class PageScan {
 public:
  PageScan(SaneBackend& sane, SANE_Handle handle, DeviceReader& reader, PageLimits limits = {});

  // Right after the page's first frame started; reads the page's first line (or the whole of a
  // held page). False when the page cannot be turned into TWAIN rows or brings no row at all
  // (problem() says why); no row is then delivered.
  bool begin(bool holdWhole);

  TwainPixel pixel() const { return first_.pixel(); }
  std::int64_t width() const { return first_.width; }
  std::int64_t height() const { return height_; }
  std::int64_t bytesPerLine() const { return first_.bytesPerLine(); }
  bool held() const { return held_; }

  struct Rows {
    enum class End { More, Done, Failed, Cancelled };
    std::int64_t count = 0;
    End end = End::More;
  };
  // The next rows, at most maxRows of bytesPerLine() bytes each, into `out`. With a `slice`,
  // a streamed page waits that long at most for the device and may then deliver fewer rows
  // (even none) with End::More: the rest comes with the next call.
  Rows rows(std::uint8_t* out, std::int64_t maxRows,
            std::optional<std::chrono::milliseconds> slice = std::nullopt);

  std::int64_t rowsDelivered() const { return delivered_; }
  // Every row is delivered and the device ended the page normally.
  bool complete() const { return complete_; }
  // What ended the page early, or a fault found after its last row (the batch then ends).
  const std::optional<DeviceProblem>& problem() const { return problem_; }

  // The whole page's rows (held pages only).
  const std::vector<std::uint8_t>& heldRows() const { return rows_; }

 private:
  void holdWholePage();
  bool readHeldFrame(const FrameLayout& frame, std::int64_t& frameRows);
  bool nextFrame(FrameLayout& frame);
  bool growTo(std::int64_t rows);
  bool nextDeviceLine(bool& endOfFrame);
  void finishStreamedPage();
  void dropRestOfFrame(std::int64_t allowance);
  bool fail(const DeviceProblem& problem);
  std::chrono::milliseconds timeLeft() const;

  SaneBackend& sane_;
  SANE_Handle handle_;
  DeviceReader& reader_;
  PageLimits limits_;

  FrameLayout first_;
  bool held_ = false;
  std::int64_t height_ = 0;
  std::int64_t delivered_ = 0;
  bool complete_ = false;
  bool earlyEnd_ = false;   // the page lacks rows it should have had
  bool finished_ = false;   // a streamed page's end was read
  bool lineReady_ = false;  // line_ holds the next row of a streamed page
  // While rows() is given a slice: the reads of the call end by this time at the latest, and
  // `waiting_` says that one came back without an answer (line_ keeps its lineFill_ bytes for
  // the next call).
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool waiting_ = false;
  std::optional<DeviceProblem> problem_;

  // Held pages: height_ rows of bytesPerLine().
  std::vector<std::uint8_t> rows_;
  // Streamed pages: bytes read from the device and not yet used, and the line being filled.
  std::vector<std::uint8_t> chunk_;
  std::size_t chunkPos_ = 0, chunkLen_ = 0;
  std::vector<std::uint8_t> line_;
  std::size_t lineFill_ = 0;
};

}  // namespace fb::sanebridge
