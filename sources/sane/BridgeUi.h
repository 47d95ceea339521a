#pragma once
// What the bridge shows: its setup dialog (MSG_ENABLEDSUIONLY) and device messages, behind an
// interface so that a run without a display scripts the dialog from the settings and the
// desktop program gets real windows.
//
// A setup dialog is shown by showSetup() and ends with exactly one SetupHost::finish(), at once
// or later from the main loop. dismissSetup() (at every disable and close, any number of times)
// closes a dialog that has not finished (no finish() follows) and frees every window of it,
// finished or not. Windows never outlive dismissSetup() or the UI object: the plugin may be
// unloaded soon after the source is closed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "sources/common/SetupOutcome.h"
#include "sources/sane/BridgeSettings.h"
#include "sources/sane/SaneBackend.h"

namespace fb::sanebridge {

using SetupOutcome = fb::sourcekit::SetupOutcome;

// What one device offers, for the dialog's lists, and how it is set now.
struct DeviceChoices {
  std::vector<std::string> sources;
  std::vector<std::string> modes;
  std::vector<double> resolutions;
  std::vector<std::int64_t> depths;  // empty: the device has no depth option
  std::string source;
  std::string mode;
  double resolution = 0;
  std::optional<std::int64_t> depth;
};

class SetupHost {
 public:
  virtual ~SetupHost() = default;
  // The settings as read when the dialog was opened.
  virtual const BridgeSettings& settings() const = 0;
  // The folder holding the bridge's "<lang>.lproj/Localizable.strings" tables.
  virtual std::string resourcesFolder() const = 0;
  // The name of the device that is open.
  virtual std::string currentDevice() const = 0;
  // The device list and a device's choices are asked for and come later (discovery and the
  // open take seconds with network scanners), so that the dialog never waits for the device:
  // a start*() call returns at once, and poll*() answers nullopt until the answer is there
  // (once per start). A new start drops the answer of the one before.
  //
  // Every device SANE lists.
  virtual void startDevices() = 0;
  virtual std::optional<std::vector<DeviceEntry>> pollDevices() = 0;
  // The choices of a device; opening another device than the current one switches to it.
  // No choices, with a message, when it cannot be opened.
  struct ChoicesAnswer {
    std::optional<DeviceChoices> choices;
    std::string why;
  };
  virtual void startChoices(const std::string& device) = 0;
  virtual std::optional<ChoicesAnswer> pollChoices() = 0;
  // Sets keys of the settings file's "Default", keeping every other key.
  virtual bool updateSettings(const fb::plist::Dictionary& changes) = 0;
  virtual void finish(SetupOutcome outcome) = 0;
};

class BridgeUi {
 public:
  virtual ~BridgeUi() = default;
  // False when no dialog can be shown; the enable then fails.
  virtual bool showSetup(SetupHost& host) = 0;
  virtual void dismissSetup() = 0;
  // A message about the device for the user, in the bridge's language. The bridge has already
  // written it to the console.
  virtual void tell(const std::string& title, const std::string& message) = 0;
};

// The dialog of a run without a display: it writes the settings' "SetupLanguage" into the file
// as "Language", then finishes per "SetupAnnouncesTransfer" and "SetupCloseMessage". Messages
// go to the console only.
class HeadlessUi final : public BridgeUi {
 public:
  bool showSetup(SetupHost& host) override;
  void dismissSetup() override {}
  void tell(const std::string&, const std::string&) override {}
};

// The UI of this process: real windows when the process runs a Qt application, else headless
// (decided at every call, since the application may be made after the plugin is loaded).
std::unique_ptr<BridgeUi> makeBridgeUi();

}  // namespace fb::sanebridge
