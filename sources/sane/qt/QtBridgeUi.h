#pragma once
// The bridge's windows in a process that runs a Qt application: the setup dialog
// (SetupDialog.h) and device messages in modeless message boxes. Without a QApplication it
// behaves as the headless UI. Every window of the dialog is deleted at dismissSetup() or with
// this object, and never after the application itself is gone.

#include <memory>

#include "sources/sane/BridgeUi.h"

namespace fb::sanebridge {

class SetupDialog;

class QtBridgeUi final : public BridgeUi {
 public:
  QtBridgeUi();
  ~QtBridgeUi() override;

  bool showSetup(SetupHost& host) override;
  void dismissSetup() override;
  void tell(const std::string& title, const std::string& message) override;

  // The dialog on screen, if any (tests).
  SetupDialog* dialog() const { return dialog_; }

  // Whether the process runs a Qt widget application now.
  static bool windowsAvailable();

 private:
  HeadlessUi headless_;
  SetupDialog* dialog_ = nullptr;
};

}  // namespace fb::sanebridge
