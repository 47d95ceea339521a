#pragma once
// Reading a frame's bytes from the device without hanging the program on a device that stops
// answering.
//
// When the backend allows non-blocking reads (sane_set_io_mode), a read that finds no data
// waits for the device's select descriptor, or pauses briefly where there is none, and gives up
// once no byte has come for `stallTimeout`. Zero-length answers of a blocking backend are
// treated like an idle non-blocking one.
//
// On the bridge's own thread (a ThreadedBackend, DeviceThread.h) that loop runs on the thread:
// read() waits for it, readFor() waits one slice at most and answers Pending while the device
// is still at it (the next call picks the read up). A blocking sane_read that does not come
// back within `stallTimeout` ends as a stall, and the thread is left to it. A reader used by a
// job on the thread itself (the start of a sheet) reads there at once.
//
// Time and waiting go through a Waiter, so that tests run the stall on a virtual clock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sources/sane/DeviceProblem.h"
#include "sources/sane/SaneBackend.h"

namespace fb::sanebridge {

class ThreadedBackend;

class Waiter {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~Waiter() = default;
  virtual Clock::time_point now() = 0;
  // Waits until `fd` is readable or `timeout` passes.
  virtual void waitReadable(int fd, std::chrono::milliseconds timeout) = 0;
  virtual void pause(std::chrono::milliseconds duration) = 0;
};

// poll(2) and the steady clock.
Waiter& systemWaiter();

struct ReadPolicy {
  std::chrono::milliseconds stallTimeout{120000};
  std::chrono::milliseconds idlePause{10};  // between reads that found nothing, without a fd
};

struct ReadResult {
  enum class Kind { Data, EndOfFrame, Failed, Pending };
  Kind kind = Kind::Failed;
  std::size_t length = 0;  // bytes placed, for Data
  DeviceProblem problem;   // for Failed
};

class DeviceReader {
 public:
  DeviceReader(SaneBackend& sane, SANE_Handle handle, Waiter& waiter, ReadPolicy policy);

  // After each successful start() of a frame: asks for non-blocking reads and a descriptor.
  void beginFrame();
  bool nonBlocking() const { return nonBlocking_; }

  // Data (length > 0), the end of the frame, or a failure (device status or stall).
  ReadResult read(std::uint8_t* data, std::size_t maxLength);
  // The same, or Pending once `slice` has passed without an answer.
  ReadResult readFor(std::uint8_t* data, std::size_t maxLength, std::chrono::milliseconds slice);

 private:
  struct Pending;
  SaneBackend& sane_;
  SANE_Handle handle_;
  Waiter& waiter_;
  ReadPolicy policy_;
  bool nonBlocking_ = false;
  int selectFd_ = -1;
  ThreadedBackend* thread_ = nullptr;
  std::shared_ptr<Pending> pending_;
};

}  // namespace fb::sanebridge
