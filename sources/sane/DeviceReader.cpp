/*
 * Turns the backend's read calls into one of three answers: bytes, the end of the frame, or a
 * failure. beginFrame comes first for each frame and settles how to wait; read then asks the
 * backend again and again, waiting in between, until something comes or the deadline passes.
 */
#include "sources/sane/DeviceReader.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <thread>

#include "platform/foundation/Console.h"

namespace fb::sanebridge {

namespace {

class SystemWaiter final : public Waiter {
 public:
  Clock::time_point now() override { return Clock::now(); }
  void waitReadable(int fd, std::chrono::milliseconds timeout) override {
    pollfd p{fd, POLLIN, 0};
    // poll takes a negative timeout as "wait for ever" and holds only an int, so the count is kept
    // within 0 and INT_MAX.
    const int ms = static_cast<int>(std::clamp<std::int64_t>(timeout.count(), 0, INT_MAX));
    // A signal ends poll with EINTR and the wait is taken up again. Other results need no look,
    // since the caller asks the device again anyway.
    while (::poll(&p, 1, ms) < 0 && errno == EINTR) {
    }
  }
  void pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

Waiter& systemWaiter() {
  static SystemWaiter waiter;
  return waiter;
}

DeviceReader::DeviceReader(SaneBackend& sane, SANE_Handle handle, Waiter& waiter, ReadPolicy policy)
    : sane_(sane), handle_(handle), waiter_(waiter), policy_(policy) {}

void DeviceReader::beginFrame() {
  nonBlocking_ = sane_.setIoMode(handle_, SANE_TRUE) == SANE_STATUS_GOOD;
  // The previous frame's descriptor is forgotten first; without a new one, read falls back to
  // pausing.
  selectFd_ = -1;
  SANE_Int fd = -1;
  if (sane_.getSelectFd(handle_, &fd) == SANE_STATUS_GOOD && fd >= 0) selectFd_ = fd;
}

ReadResult DeviceReader::read(std::uint8_t* data, std::size_t maxLength) {
  const auto request = static_cast<SANE_Int>(std::min<std::size_t>(maxLength, INT_MAX));
  // The deadline is set anew for each call, so a slow page may take any time as long as bytes keep
  // coming.
  auto deadline = waiter_.now() + policy_.stallTimeout;
  for (;;) {
    SANE_Int length = 0;
    SANE_Status status = sane_.read(handle_, data, request, &length);
    if (status == SANE_STATUS_EOF) return {ReadResult::Kind::EndOfFrame, 0, {}};
    if (status != SANE_STATUS_GOOD)
      return {ReadResult::Kind::Failed, 0, problemFor(status, DeviceStep::Read)};
    if (length > request) {
      // The backend wrote past what it was given; nothing it sends can be trusted now.
      fb::consolef("Zelvora SANE Bridge: the device returned %d bytes for a read of %d",
                   static_cast<int>(length), static_cast<int>(request));
      return {ReadResult::Kind::Failed, 0, problemFor(SANE_STATUS_IO_ERROR, DeviceStep::Read)};
    }
    if (length > 0) return {ReadResult::Kind::Data, static_cast<std::size_t>(length), {}};
    // Nothing yet (a negative length from a faulty backend counts as nothing).
    const auto now = waiter_.now();
    if (now >= deadline) return {ReadResult::Kind::Failed, 0, deviceStalled()};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    // The cast rounds down, so 0.4 ms left becomes 0 and is raised to 1, which keeps the loop from
    // spinning.
    if (selectFd_ >= 0)
      waiter_.waitReadable(selectFd_, std::max(left, std::chrono::milliseconds(1)));
    else
      waiter_.pause(std::min(policy_.idlePause, std::max(left, std::chrono::milliseconds(1))));
  }
}

}  // namespace fb::sanebridge
