#pragma once
// A scripted SANE device for the bridge's tests: its options, its pages (each one or more
// frames of given bytes), and every status it should answer, including a device that reads
// non-blocking and stops sending. It records the calls it gets. A virtual clock stands in for
// waiting, so no test sleeps.

#include <sane/sane.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sources/sane/DeviceReader.h"
#include "sources/sane/SaneBackend.h"

namespace fbtest {

struct FakeFrame {
  SANE_Parameters params{};
  std::vector<std::uint8_t> data;
  // After this many bytes the read answers `failStatus` instead of more data.
  std::optional<std::size_t> failAfter;
  SANE_Status failStatus = SANE_STATUS_IO_ERROR;
  // Non-blocking reads that find nothing before the first byte; -1: the data never comes.
  int idleReads = 0;
};

struct FakePage {
  SANE_Status startStatus = SANE_STATUS_GOOD;
  std::vector<FakeFrame> frames;
};

// A frame of a grey, RGB or single-colour page with `lines` lines (-1: unknown) whose bytes
// are `data`, or a pattern when `data` is empty.
FakeFrame makeFrame(SANE_Frame format, int depth, int width, int lines, bool last = true,
                    std::vector<std::uint8_t> data = {}, int paddingBytes = 0);
// Bytes of a recognisable pattern.
std::vector<std::uint8_t> pattern(std::size_t length, std::uint8_t seed);

struct FakeOption {
  SANE_Option_Descriptor d{};
  std::vector<std::string> strings;  // a string list constraint, kept alive here
  std::vector<const char*> stringPointers;
  std::vector<SANE_Word> words;  // a word list constraint
  SANE_Range range{};
  std::vector<SANE_Word> value;  // numbers and booleans
  std::string text;              // text options
  std::string name, title;
};

class FakeSane final : public fb::sanebridge::SaneBackend {
 public:
  FakeSane();

  // The script.
  SANE_Status initStatus = SANE_STATUS_GOOD;
  SANE_Status devicesStatus = SANE_STATUS_GOOD;
  std::vector<fb::sanebridge::DeviceEntry> deviceList{{"fake:0", "Noname", "Fake", "virtual"}};
  std::map<std::string, SANE_Status> openStatus;  // by device name; others open
  std::deque<FakePage> pages;
  SANE_Status emptyStatus = SANE_STATUS_NO_DOCS;  // start() with no page left
  std::size_t readLimit = 1 << 20;                // the most one read gives
  bool nonBlockingSupported = false;
  int selectFd = -1;
  // Options: "source", "mode", "resolution", "depth" and the geometry exist from the start.
  std::vector<FakeOption> options;

  FakeOption* option(const std::string& name);
  void addTextOption(const std::string& name, std::vector<std::string> choices,
                     const std::string& value);
  void addNumberOption(const std::string& name, SANE_Value_Type type, SANE_Unit unit,
                       std::optional<SANE_Range> range, std::vector<SANE_Word> list,
                       SANE_Word value, int count = 1);
  void addBoolOption(const std::string& name, bool value);
  std::optional<std::string> textValue(const std::string& name);
  std::optional<double> numberValue(const std::string& name);

  // Called first thing in start(), read(), cancel() and close(), and in getDevices() and open()
  // (discovery and open, as of a network scanner): a device that does not answer blocks here.
  // cancel() may come from another thread meanwhile (as SANE allows); a start() it comes to
  // while waiting here answers SANE_STATUS_CANCELLED.
  std::function<void()> onStart, onRead, onCancel, onClose, onDevices, onOpen;

  // What happened.
  int inits = 0, exits = 0, opens = 0, closes = 0, cancels = 0, starts = 0, reads = 0;
  std::vector<std::string> opened;  // device names
  std::vector<std::string> calls;   // "init", "open fake:0", "start", "cancel", ...
  bool handleOpen() const { return open_; }

  // SaneBackend
  SANE_Status init() override;
  void exit() override;
  SANE_Status getDevices(std::vector<fb::sanebridge::DeviceEntry>* devices) override;
  SANE_Status open(const std::string& name, SANE_Handle* handle) override;
  void close(SANE_Handle handle) override;
  const SANE_Option_Descriptor* optionDescriptor(SANE_Handle handle, SANE_Int option) override;
  SANE_Status controlOption(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                            SANE_Int* info) override;
  SANE_Status getParameters(SANE_Handle handle, SANE_Parameters* parameters) override;
  SANE_Status start(SANE_Handle handle) override;
  SANE_Status read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength,
                   SANE_Int* length) override;
  void cancel(SANE_Handle handle) override;
  SANE_Status setIoMode(SANE_Handle handle, SANE_Bool nonBlocking) override;
  SANE_Status getSelectFd(SANE_Handle handle, SANE_Int* fd) override;

 private:
  void expectHandle(SANE_Handle handle) const;
  // The device's own state, for a cancel() from another thread.
  std::mutex mutex_;
  bool cancelRequested_ = false;
  bool inited_ = false;
  bool open_ = false;
  bool nonBlocking_ = false;
  std::optional<FakePage> page_;  // the page being scanned
  std::size_t frame_ = 0;         // frames of it started
  std::size_t readPos_ = 0;
  int idleLeft_ = 0;
  bool frameStarted_ = false;
};

// A clock that moves only when the bridge waits.
class FakeWaiter final : public fb::sanebridge::Waiter {
 public:
  Clock::time_point now() override { return now_; }
  void waitReadable(int fd, std::chrono::milliseconds timeout) override {
    waitedOnFd = fd;
    ++waits;
    now_ += timeout;
  }
  void pause(std::chrono::milliseconds duration) override {
    ++pauses;
    now_ += duration;
  }
  std::chrono::milliseconds elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - Clock::time_point{});
  }
  int waits = 0, pauses = 0, waitedOnFd = -1;

 private:
  Clock::time_point now_{};
};

}  // namespace fbtest
