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
//
// The device list and the chosen device's choices are asked of the host and polled for, so that
// the dialog opens at once and the program's window goes on while the device answers: the
// device box waits disabled with a message until the list is there, OK and Scan until the
// choices are.

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "sources/sane/BridgeTexts.h"
#include "sources/sane/BridgeUi.h"
#include "sources/sane/SetupChoices.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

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
  void fillDevice(const std::vector<DeviceEntry>& devices);
  void fillForDevice();
  void fillChoices(const SetupHost::ChoicesAnswer& answer);
  // Asks the host whether what the dialog waits for is there.
  void poll();
  void showMessage(const char* key, const std::string& detail = "");
  void setUsable(bool usable);
  void applyTexts();
  void finishWith(SetupOutcome outcome, bool store);
  static void fill(QComboBox* box, const ChoiceList& list);

  SetupHost& host_;
  BridgeSettings settings_;
  BridgeTexts texts_;
  bool finished_ = false;
  enum class Waiting { Nothing, Devices, Choices } waiting_ = Waiting::Devices;
  std::optional<DeviceChoices> choices_;  // the chosen device's, once read
  const char* messageKey_ = nullptr;
  std::string messageDetail_;
  std::vector<Choice> devices_, sources_, modes_, resolutions_, papers_, languages_;

  QComboBox *device_, *source_, *mode_, *resolution_, *paper_, *language_;
  QLabel *deviceLabel_, *sourceLabel_, *modeLabel_, *resolutionLabel_, *paperLabel_,
      *languageLabel_, *message_;
  QPushButton *ok_, *cancel_, *scan_;
  QTimer* poll_;
};

}  // namespace fb::sanebridge
