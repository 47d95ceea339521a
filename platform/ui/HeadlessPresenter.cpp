/*
 * Records what the application asks of its front end and answers from queues filled beforehand.
 * Each request except recognitionProgress adds its kind and main argument to one shared log, which
 * keeps the order across kinds; several also store their full data in a separate list. A modal
 * window is really shown and the run loop entered, so a queued action or other code has to end
 * that session.
 */
#include "platform/ui/HeadlessPresenter.h"

#include <algorithm>

#include "platform/ui/Window.h"

namespace fb::ui {

int HeadlessPresenter::runAlert(const Alert& alert) {
  calls_.push_back({"alert", alert.key});
  alerts_.push_back(alert);
  // The alert is already recorded, so the handler finds it last in alerts(); it cannot change the
  // returned button.
  if (alertHandler_) alertHandler_(alert);
  return kAlertFirstButtonReturn;
}

void HeadlessPresenter::runMessageBox(const std::string& message,
                                      const std::string& informativeText) {
  calls_.push_back({"messageBox", message});
  messageBoxes_.emplace_back(message, informativeText);
}

void HeadlessPresenter::orderFrontStandardAboutPanel(const AboutPanelOptions& options) {
  calls_.push_back({"about", options.applicationName});
  aboutPanels_.push_back(options);
}

int HeadlessPresenter::runModalForWindow(Window& window) {
  calls_.push_back({"modal", window.name()});
  ++modalSessions_;
  window.makeKeyAndOrderFront();
  if (!modalActions_.empty()) {
    ModalAction action = std::move(modalActions_.front());
    modalActions_.pop_front();
    Window* w = &window;
    // Posted before runModal, since that call returns only once the session is over. Each session
    // uses up at most one action, and the action holds a plain pointer, so the window must outlive
    // it.
    loop_.post([action = std::move(action), w] { action(*w); });
  }
  return loop_.runModal();
}

std::optional<std::vector<std::string>> HeadlessPresenter::runOpenPanel(
    const OpenPanelRequest& request) {
  calls_.push_back({"openPanel", request.directory});
  openPanels_.push_back(request);
  // An empty queue and a queued nullopt both mean cancel, but the queued one is used up: nullopt
  // then A gives cancel, A, then cancel again.
  if (openPanelAnswers_.empty()) return std::nullopt;
  std::optional<std::vector<std::string>> answer;
  if (openPanelAnswers_.front()) answer.emplace(std::move(*openPanelAnswers_.front()));
  openPanelAnswers_.pop_front();
  return answer;
}

bool HeadlessPresenter::revealInFileBrowser(const std::string& path, const std::string&) {
  calls_.push_back({"reveal", path});
  revealed_.push_back(path);
  return true;
}

void HeadlessPresenter::setCursor(const Cursor& cursor) {
  calls_.push_back({"cursor", cursor.imagePath});
  cursor_ = cursor;
}

void HeadlessPresenter::setApplicationIconImage(const std::string& name) {
  calls_.push_back({"icon", name});
  icon_ = name;
}

void HeadlessPresenter::activateIgnoringOtherApps() {
  calls_.push_back({"activate", ""});
}

void HeadlessPresenter::performApplicationCommand(const std::string& command) {
  calls_.push_back({"command", command});
}

void HeadlessPresenter::recognitionProgress(int pagesBeingRecognised) {
  // Only repeats in a row are dropped: 2, 2, 1, 2 is stored as 2, 1, 2.
  if (recognitionCounts_.empty() || recognitionCounts_.back() != pagesBeingRecognised)
    recognitionCounts_.push_back(pagesBeingRecognised);
}

void HeadlessPresenter::queueOpenPanelAnswer(std::optional<std::vector<std::string>> answer) {
  openPanelAnswers_.push_back(std::move(answer));
}

void HeadlessPresenter::queueModalAction(ModalAction action) {
  modalActions_.push_back(std::move(action));
}

int HeadlessPresenter::countCalls(const std::string& kind) const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.kind == kind; }));
}

}  // namespace fb::ui
