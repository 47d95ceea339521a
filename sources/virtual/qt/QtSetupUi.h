#pragma once
// The feeder's setup as a real dialog, for a process that runs a Qt application (the desktop
// program). show() opens the dialog and returns at once; the dialog finishes later from the
// event loop: OK writes the choices into the settings file (every other key kept) and closes
// the setup (MSG_CLOSEDSOK), Scan writes them and announces a transfer, Cancel or the window's
// close button closes the setup without writing (MSG_CLOSEDSREQ).

#include <QPointer>
#include <memory>

#include "sources/virtual/SetupUi.h"
#include "sources/virtual/qt/SetupDialog.h"

namespace fb::virtualfeeder {

class QtSetupUi final : public SetupUi {
 public:
  QtSetupUi() = default;
  ~QtSetupUi() override;

  bool show(SetupHost& host) override;
  void dismiss() override;
  // A modeless message box that owns nothing of the plugin, so it may outlive the source.
  void tell(const std::string& title, const std::string& message) override;

  // The dialog while it is open (tests drive it); null otherwise.
  SetupDialog* dialog() const { return dialog_.data(); }

 private:
  QPointer<SetupDialog> dialog_;
};

// The Qt dialog when this process runs a Qt widget application; null otherwise (the headless
// dialog is used then).
std::unique_ptr<SetupUi> makeQtSetupUi();

}  // namespace fb::virtualfeeder
