#pragma once
// The part of the SANE library the bridge uses, behind an interface, so that tests can stand in
// a scripted device that answers every status code and never runs out of patience.
//
// Contract (the libsane one, LibSaneBackend, and every fake):
// - Every call is made on one thread, the bridge's own (DeviceThread.h), except that cancel()
//   may come from another thread while a read is under way, as SANE allows.
// - init() before anything else; exit() undoes it and may be followed by init() again. After
//   exit() no thread started by the library or a backend may still run (the plugin is unloaded
//   soon after).
// - open() gives a handle that is valid until close(); every other handle call names it.
// - read() puts at most `maxLength` bytes into `data` and says how many in *length; a length
//   outside 0..maxLength is a device fault the caller guards against.
// - setIoMode(true) and getSelectFd() are valid only after a successful start() of the frame
//   they apply to, and may answer SANE_STATUS_UNSUPPORTED.

#include <sane/sane.h>

#include <memory>
#include <string>
#include <vector>

namespace fb::sanebridge {

struct DeviceEntry {
  std::string name;  // what open() takes, e.g. "test:0"
  std::string vendor;
  std::string model;
  std::string type;
};

class SaneBackend {
 public:
  virtual ~SaneBackend() = default;

  virtual SANE_Status init() = 0;
  virtual void exit() = 0;
  // The devices in the library's order.
  virtual SANE_Status getDevices(std::vector<DeviceEntry>* devices) = 0;
  virtual SANE_Status open(const std::string& name, SANE_Handle* handle) = 0;
  virtual void close(SANE_Handle handle) = 0;

  // nullptr for an index the device does not have. The pointer may change after any
  // controlOption() call; callers fetch it afresh.
  virtual const SANE_Option_Descriptor* optionDescriptor(SANE_Handle handle, SANE_Int option) = 0;
  virtual SANE_Status controlOption(SANE_Handle handle, SANE_Int option, SANE_Action action,
                                    void* value, SANE_Int* info) = 0;

  virtual SANE_Status getParameters(SANE_Handle handle, SANE_Parameters* parameters) = 0;
  virtual SANE_Status start(SANE_Handle handle) = 0;
  virtual SANE_Status read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength,
                           SANE_Int* length) = 0;
  virtual void cancel(SANE_Handle handle) = 0;
  virtual SANE_Status setIoMode(SANE_Handle handle, SANE_Bool nonBlocking) = 0;
  virtual SANE_Status getSelectFd(SANE_Handle handle, SANE_Int* fd) = 0;
};

// The system's libsane (its "dll" meta backend, configured by SANE_CONFIG_DIR or /etc/sane.d).
std::unique_ptr<SaneBackend> makeLibSaneBackend();

// sane_strstatus() where it knows the code, else a number.
std::string statusText(SANE_Status status);

}  // namespace fb::sanebridge
