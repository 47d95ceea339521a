#include "sources/sane/DeviceReader.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/foundation/Console.h"
#include "sources/sane/DeviceThread.h"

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

namespace {

// The read loop itself; on the bridge's thread when there is one, so it touches nothing of
// the reader.
ReadResult readLoop(SaneBackend& sane, SANE_Handle handle, Waiter& waiter, ReadPolicy policy,
                    int selectFd, std::uint8_t* data, std::size_t maxLength) {
  const auto request = static_cast<SANE_Int>(std::min<std::size_t>(maxLength, INT_MAX));
  auto deadline = waiter.now() + policy.stallTimeout;
  for (;;) {
    SANE_Int length = 0;
    SANE_Status status = sane.read(handle, data, request, &length);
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
    const auto now = waiter.now();
    if (now >= deadline) return {ReadResult::Kind::Failed, 0, deviceStalled()};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    if (selectFd >= 0)
      waiter.waitReadable(selectFd, std::max(left, std::chrono::milliseconds(1)));
    else
      waiter.pause(std::min(policy.idlePause, std::max(left, std::chrono::milliseconds(1))));
  }
}

// How much longer than the stall timeout a read on the thread may take before it is given up:
// the loop there ends a silent device itself; this catches a sane_read that never returns.
constexpr std::chrono::seconds kReadGrace{2};

}  // namespace

// A read under way on the bridge's thread: its own buffer, so that a reader that gave up on it
// (or is gone) is never written to.
struct DeviceReader::Pending {
  std::vector<std::uint8_t> bytes;
  ReadResult result;
  std::chrono::steady_clock::time_point since;
};

DeviceReader::DeviceReader(SaneBackend& sane, SANE_Handle handle, Waiter& waiter, ReadPolicy policy)
    : sane_(sane),
      handle_(handle),
      waiter_(waiter),
      policy_(policy),
      thread_(dynamic_cast<ThreadedBackend*>(&sane)) {}

void DeviceReader::beginFrame() {
  nonBlocking_ = sane_.setIoMode(handle_, SANE_TRUE) == SANE_STATUS_GOOD;
  // The previous frame's descriptor is forgotten first; without a new one, read falls back to
  // pausing.
  selectFd_ = -1;
  SANE_Int fd = -1;
  if (sane_.getSelectFd(handle_, &fd) == SANE_STATUS_GOOD && fd >= 0) selectFd_ = fd;
}

ReadResult DeviceReader::read(std::uint8_t* data, std::size_t maxLength) {
  // On the thread itself (the start of a sheet) the loop runs here, its reads through the
  // thread's backend so that they are watched like its other calls.
  if (!thread_ || thread_->onThread())
    return readLoop(sane_, handle_, waiter_, policy_, selectFd_, data, maxLength);
  for (;;) {
    ReadResult r = readFor(data, maxLength, std::chrono::seconds(1));
    if (r.kind != ReadResult::Kind::Pending) return r;
  }
}

ReadResult DeviceReader::readFor(std::uint8_t* data, std::size_t maxLength,
                                 std::chrono::milliseconds slice) {
  if (!thread_ || thread_->onThread())
    return readLoop(sane_, handle_, waiter_, policy_, selectFd_, data, maxLength);
  bool done = false;
  if (!pending_) {
    auto job = std::make_shared<Pending>();
    job->bytes.resize(maxLength);
    job->since = std::chrono::steady_clock::now();
    pending_ = job;
    SaneBackend& inner = thread_->innerBackend();
    done = thread_->startJob(
        [job, &inner, handle = handle_, &waiter = waiter_, policy = policy_, fd = selectFd_] {
          job->result =
              readLoop(inner, handle, waiter, policy, fd, job->bytes.data(), job->bytes.size());
        },
        slice);
    if (!done && thread_->lost()) {
      pending_.reset();
      return {ReadResult::Kind::Failed, 0, deviceStalled()};
    }
  } else {
    done = thread_->collectJob(slice);
  }
  if (!done) {
    // Another call found the thread stuck meanwhile (a cancel that hung): no answer will come.
    if (thread_->lost()) {
      pending_.reset();
      return {ReadResult::Kind::Failed, 0, deviceStalled()};
    }
    if (std::chrono::steady_clock::now() - pending_->since > policy_.stallTimeout + kReadGrace) {
      fb::console("Zelvora SANE Bridge: a read of the device does not come back");
      thread_->giveUp();
      pending_.reset();
      return {ReadResult::Kind::Failed, 0, deviceStalled()};
    }
    return {ReadResult::Kind::Pending, 0, {}};
  }
  std::shared_ptr<Pending> job = std::move(pending_);
  ReadResult r = job->result;
  if (r.kind == ReadResult::Kind::Data) {
    r.length = std::min({r.length, maxLength, job->bytes.size()});
    std::memcpy(data, job->bytes.data(), r.length);
  }
  return r;
}

}  // namespace fb::sanebridge
