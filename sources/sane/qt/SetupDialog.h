#pragma once
// The bridge's setup dialog in a Qt application: device, source, mode, resolution, paper size
// and its own language, with OK, Cancel and Scan. It is modeless (the program asks for no modal
// dialog); OK and Scan store the choices in the settings file through the host, then each
// button, and closing the window, ends the dialog with one SetupHost::finish(). A finished
// dialog only hides: the bridge deletes it at its next disable or close, never from inside one
// of its own signals.
//
// Widgets carry object names ("device", "source", "mode", "resolution", "paper", "language",
// "message", "ok", "cancel", "scan") for tests and accessibility.

#include <QDialog>
#include <string>

#include "sources/sane/BridgeTexts.h"
#include "sources/sane/BridgeUi.h"
#include "sources/sane/SetupChoices.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace fb::sanebridge {

class SetupDialog final : public QDialog {
 public:
  explicit SetupDialog(SetupHost& host, QWidget* parent = nullptr);

  // The changes the dialog would store now.
  fb::plist::Dictionary changes() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void fillDevice();
  void fillForDevice();
  void applyTexts();
  void finishWith(SetupOutcome outcome, bool store);
  static void fill(QComboBox* box, const ChoiceList& list);

  SetupHost& host_;
  BridgeSettings settings_;
  BridgeTexts texts_;
  bool finished_ = false;
  std::vector<Choice> devices_, sources_, modes_, resolutions_, papers_, languages_;

  QComboBox *device_, *source_, *mode_, *resolution_, *paper_, *language_;
  QLabel *deviceLabel_, *sourceLabel_, *modeLabel_, *resolutionLabel_, *paperLabel_,
      *languageLabel_, *message_;
  QPushButton *ok_, *cancel_, *scan_;
};

}  // namespace fb::sanebridge
