#pragma once
// The feeder's own settings dialog (MSG_ENABLEDSUIONLY) behind a small interface, so that a real
// dialog can take the place of the headless one without touching the source. A dialog is shown
// by show() and ends with exactly one SetupHost::finish(), either at once or later from the main
// loop; the source dismisses a dialog that is still open when it is disabled.

#include <memory>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "sources/common/SetupOutcome.h"
#include "sources/virtual/FeederSettings.h"

namespace fb::virtualfeeder {

using SetupOutcome = fb::sourcekit::SetupOutcome;

// What the source offers a dialog while it is shown.
class SetupHost {
 public:
  virtual ~SetupHost() = default;
  // The settings as read when the dialog was opened.
  virtual const FeederSettings& settings() const = 0;
  // The folder holding the feeder's "<lang>.lproj/Localizable.strings" tables.
  virtual std::string resourcesFolder() const = 0;
  // Sets keys of the settings file's "Default" dictionary, keeping every other key.
  virtual bool updateSettings(const fb::plist::Dictionary& changes) = 0;
  virtual void finish(SetupOutcome outcome) = 0;
};

class SetupUi {
 public:
  virtual ~SetupUi() = default;
  // false when no dialog can be shown; the enable then fails.
  virtual bool show(SetupHost& host) = 0;
  // Closes a dialog that has not finished; no finish() follows.
  virtual void dismiss() = 0;
  // A message about the feeder for the user (it is on the console already); where there are
  // no windows, the console line is all.
  virtual void tell(const std::string& title, const std::string& message) {
    (void)title;
    (void)message;
  }
};

// The dialog of a run without a display: it plays the settings' "SetupLanguage" (written into the
// file as "Language"), then finishes per "SetupAnnouncesTransfer" and "SetupCloseMessage".
class HeadlessSetupUi final : public SetupUi {
 public:
  bool show(SetupHost& host) override;
  void dismiss() override {}
};

// The dialog this process uses.
std::unique_ptr<SetupUi> makeSetupUi();

}  // namespace fb::virtualfeeder
