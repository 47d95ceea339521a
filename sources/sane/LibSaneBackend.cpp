// The SANE library itself behind SaneBackend.

#include "sources/sane/DeviceProblem.h"
#include "sources/sane/SaneBackend.h"

namespace fb::sanebridge {

namespace {

std::string text(SANE_String_Const s) {
  return s ? std::string(s) : std::string();
}

// Holds no state of its own: the library's state belongs to the process, so two instances would
// share one sane_init() and an exit() through either would end both.
class LibSaneBackend final : public SaneBackend {
 public:
  SANE_Status init() override {
    SANE_Int version = 0;
    // No authorisation callback: a backend that needs a password fails to open instead of
    // asking on a terminal nobody sees.
    return sane_init(&version, nullptr);
  }
  void exit() override { sane_exit(); }

  // The entries are copied into owned strings because the library keeps the array and may free it
  // at the next sane_get_devices() or at sane_exit().
  SANE_Status getDevices(std::vector<DeviceEntry>* devices) override {
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones, which can make this call slow.
    SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    // Cleared before the status is looked at, so a failed call leaves an empty list instead of an
    // earlier one.
    devices->clear();
    if (status != SANE_STATUS_GOOD || !list) return status;
    // The array has no count; a null pointer ends it.
    for (const SANE_Device** d = list; *d; ++d)
      devices->push_back(
          {text((*d)->name), text((*d)->vendor), text((*d)->model), text((*d)->type)});
    return status;
  }

  SANE_Status open(const std::string& name, SANE_Handle* handle) override {
    return sane_open(name.c_str(), handle);
  }
  void close(SANE_Handle handle) override { sane_close(handle); }

  const SANE_Option_Descriptor* optionDescriptor(SANE_Handle handle, SANE_Int option) override {
    return sane_get_option_descriptor(handle, option);
  }
  SANE_Status controlOption(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                            SANE_Int* info) override {
    return sane_control_option(handle, option, action, value, info);
  }

  SANE_Status getParameters(SANE_Handle handle, SANE_Parameters* parameters) override {
    return sane_get_parameters(handle, parameters);
  }
  SANE_Status start(SANE_Handle handle) override { return sane_start(handle); }
  // The end of a frame arrives here as SANE_STATUS_EOF, passed on like any other status.
  SANE_Status read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength,
                   SANE_Int* length) override {
    return sane_read(handle, data, maxLength, length);
  }
  // Takes no lock, since it may have to interrupt a read() blocked on another thread.
  void cancel(SANE_Handle handle) override { sane_cancel(handle); }
  SANE_Status setIoMode(SANE_Handle handle, SANE_Bool nonBlocking) override {
    return sane_set_io_mode(handle, nonBlocking);
  }
  SANE_Status getSelectFd(SANE_Handle handle, SANE_Int* fd) override {
    return sane_get_select_fd(handle, fd);
  }
};

}  // namespace

std::unique_ptr<SaneBackend> makeLibSaneBackend() {
  return std::make_unique<LibSaneBackend>();
}

// SANE_STATUS_ACCESS_DENIED is 11, so 0 to 11 go to the library's table. A code outside that range
// and not named below, say N, becomes "SANE status N".
std::string statusText(SANE_Status status) {
  // The library's table covers the standard codes; later codes get their number.
  if (status >= SANE_STATUS_GOOD && status <= SANE_STATUS_ACCESS_DENIED)
    return sane_strstatus(status);
  if (status == kSaneStatusWarmingUp) return "Lamp not ready, please retry";
  if (status == kSaneStatusHardwareLocked) return "Scanner mechanism locked for transport";
  if (status == kStatusNoAnswer) return "No answer from the device";
  return "SANE status " + std::to_string(static_cast<int>(status));
}

}  // namespace fb::sanebridge
