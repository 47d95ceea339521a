#pragma once
// The presenter of the desktop program: what the application asks the front end to show or
// answer, with real dialogs. Alerts are message boxes titled as the application says (" ")
// with the one button it names (the standard one's text from the language tables, key "OK");
// a window run as a modal session is its bound dialog, shown application-modal while the
// session of the run loop runs; the folder chooser shows folders only; the file browser is
// asked over D-Bus or through xdg-open (FileBrowser.h).
//
// While an alert, a message box or a standard dialog is up, and while a batch repaints the
// window, the run loop's tasks are held (QtRunLoop::TaskHold): the program runs nothing of its
// own inside those nested event loops, as with the headless presenter, where they return at
// once.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "platform/runloop/QtRunLoop.h"
#include "platform/ui/Presenter.h"

class QWidget;

namespace fbdesk {

class QtPresenter final : public fb::ui::Presenter {
 public:
  struct Hooks {
    // The widget a model window is shown as (the select-source dialog, the main window).
    std::function<QWidget*(fb::ui::Window&)> widgetFor;
    // The main window, parent of dialogs; may be null before it exists.
    std::function<QWidget*()> mainWidget;
    // The text of a key in the current interface language.
    std::function<std::string(const std::string&)> text;
    // Shows a progress line in the main window (empty to clear it).
    std::function<void(const QString&)> showProgress;
    // A batch starts or ends: while it runs the window cannot close and offers Stop, whose
    // button reads the given text.
    std::function<void(bool, const QString&)> setBatchRunning;
    // The folder of the current interface language ("…/de.lproj"), for Qt's own texts.
    std::function<std::string()> languageFolder;
  };

  QtPresenter(fb::QtRunLoop& loop, std::string resourcesFolder, Hooks hooks);
  ~QtPresenter() override;

  int runAlert(const fb::ui::Alert& alert) override;
  void runMessageBox(const std::string& message, const std::string& informativeText) override;
  void orderFrontStandardAboutPanel(const fb::ui::AboutPanelOptions& options) override;
  int runModalForWindow(fb::ui::Window& window) override;
  std::optional<std::vector<std::string>> runOpenPanel(
      const fb::ui::OpenPanelRequest& request) override;
  bool revealInFileBrowser(const std::string& path, const std::string& rootPath) override;
  void setCursor(const fb::ui::Cursor& cursor) override;
  void setApplicationIconImage(const std::string& name) override;
  void activateIgnoringOtherApps() override;
  void performApplicationCommand(const std::string& command) override;
  void batchStarted() override;
  void batchProgress(int pagesReceived) override;
  void batchEnded() override;
  void recognitionProgress(int pagesBeingRecognised) override;

  // The About panel while it is shown (tests look at it).
  QDialog* aboutPanel() const { return about_.data(); }
  // Called with every alert and message box before it is shown (tests answer them).
  void setDialogObserver(std::function<void(QDialog&)> observer) { observer_ = observer; }
  // Qt's own texts and the layout direction follow the interface language: every window and
  // dialog made or shown afterwards reads right to left in Arabic.
  void useInterfaceLanguageForQt();

 private:
  QString text(const char* key) const;
  // Shows the received and recognising counts.
  void showBatchProgress();
  QWidget* parentWidget() const;

  fb::QtRunLoop& loop_;
  std::string resources_;
  Hooks hooks_;
  QPointer<QDialog> about_;
  std::function<void(QDialog&)> observer_;
  std::string qtLanguage_;
  // The batch's progress so far, shown in one line each.
  int pagesReceived_ = 0;
  int pagesBeingRecognised_ = 0;
  struct Translators;
  std::unique_ptr<Translators> translators_;
};

}  // namespace fbdesk
