#pragma once
// The presenter of tests and of the headless front end. It records every call in order,
// answers each alert with its button, answers the open panel from a queue (cancel when the
// queue is empty), and runs a modal window on the given run loop, first posting the next
// queued modal action (for example pressing OK) into the session.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Presenter.h"

namespace fb::ui {

class HeadlessPresenter final : public Presenter {
 public:
  struct Call {
    // "alert", "messageBox", "about", "modal", "openPanel", "reveal", "cursor", "icon",
    // "activate", "command".
    std::string kind;
    // The main argument: the alert's key, the window's name, the revealed path, ...
    std::string detail;
  };
  using ModalAction = std::function<void(Window&)>;

  explicit HeadlessPresenter(fb::RunLoop& loop) : loop_(loop) {}

  int runAlert(const Alert& alert) override;
  void runMessageBox(const std::string& message, const std::string& informativeText) override;
  void orderFrontStandardAboutPanel(const AboutPanelOptions& options) override;
  int runModalForWindow(Window& window) override;
  std::optional<std::vector<std::string>> runOpenPanel(const OpenPanelRequest& request) override;
  bool revealInFileBrowser(const std::string& path, const std::string& rootPath) override;
  void setCursor(const Cursor& cursor) override;
  void setApplicationIconImage(const std::string& name) override;
  void activateIgnoringOtherApps() override;
  void performApplicationCommand(const std::string& command) override;
  // Records each new count of pages being recognised.
  void recognitionProgress(int pagesBeingRecognised) override;

  // Script.
  void setAlertHandler(std::function<void(const Alert&)> handler) { alertHandler_ = handler; }
  void queueOpenPanelAnswer(std::optional<std::vector<std::string>> answer);
  void queueModalAction(ModalAction action);

  // Record.
  const std::vector<Call>& calls() const { return calls_; }
  const std::vector<Alert>& alerts() const { return alerts_; }
  const std::vector<std::pair<std::string, std::string>>& messageBoxes() const {
    return messageBoxes_;
  }
  const std::vector<AboutPanelOptions>& aboutPanels() const { return aboutPanels_; }
  const std::vector<OpenPanelRequest>& openPanels() const { return openPanels_; }
  const std::vector<std::string>& revealedPaths() const { return revealed_; }
  const Cursor& cursor() const { return cursor_; }
  const std::string& applicationIcon() const { return icon_; }
  int modalSessions() const { return modalSessions_; }
  // The counts recognitionProgress reported, each change once, in order.
  const std::vector<int>& recognitionCounts() const { return recognitionCounts_; }
  int countCalls(const std::string& kind) const;

 private:
  fb::RunLoop& loop_;
  std::function<void(const Alert&)> alertHandler_;
  std::deque<std::optional<std::vector<std::string>>> openPanelAnswers_;
  std::deque<ModalAction> modalActions_;
  std::vector<Call> calls_;
  std::vector<Alert> alerts_;
  std::vector<std::pair<std::string, std::string>> messageBoxes_;
  std::vector<AboutPanelOptions> aboutPanels_;
  std::vector<OpenPanelRequest> openPanels_;
  std::vector<std::string> revealed_;
  Cursor cursor_;
  std::string icon_;
  int modalSessions_ = 0;
  std::vector<int> recognitionCounts_;
};

}  // namespace fb::ui
