#pragma once
// What the front end must show or answer for the application: alerts, the message box, the
// About panel, a window run as a modal session, the folder chooser, the file browser, the
// cursor and the application icon. The Qt window implements it with real dialogs; the headless
// front end (HeadlessPresenter.h) records every call and answers from a script.
//
// Contract:
// - Every call is made on the main thread and returns when the user has answered.
// - runModalForWindow shows the window and runs a nested session of the main run loop
//   (fb::RunLoop::runModal); the window's buttons end it with stopModal or abortModal. It
//   returns fb::kModalResponseStop (-1000) or fb::kModalResponseAbort (-1001). It does not
//   hide the window afterwards; the caller closes it.
// - runOpenPanel returns the chosen paths, or nothing when the user cancelled.

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace fb::ui {

class Window;

// The answer of an alert's first (and only) button.
inline constexpr int kAlertFirstButtonReturn = 1000;

struct Alert {
  // The string-table key of the message, for logs and scripts; empty when there is none.
  std::string key;
  // The application's alerts are titled with one blank.
  std::string title = " ";
  std::string message;
  std::string informativeText;
  // The text of the one button; empty means the platform's standard "OK".
  std::string button;
};

struct AboutPanelOptions {
  std::string applicationName;
  std::string version;
  std::string applicationVersion;
  std::string copyright;
  // The application icon shown in the panel and its size in points.
  std::string iconName;
  fb::graphics::Size iconSize;
};

struct OpenPanelRequest {
  bool canChooseFiles = false;
  bool canChooseDirectories = true;
  bool allowsMultipleSelection = false;
  // Where the panel opens; empty for its default place.
  std::string directory;
};

struct Cursor {
  // Empty for the standard arrow.
  std::string imagePath;
  fb::graphics::Point hotSpot;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

class Presenter {
 public:
  virtual ~Presenter() = default;

  // A modal alert; returns kAlertFirstButtonReturn when the button was pressed.
  virtual int runAlert(const Alert& alert) = 0;
  // A modal message box with a message, an informative text and the standard button.
  virtual void runMessageBox(const std::string& message, const std::string& informativeText) = 0;
  virtual void orderFrontStandardAboutPanel(const AboutPanelOptions& options) = 0;
  virtual int runModalForWindow(Window& window) = 0;
  virtual std::optional<std::vector<std::string>> runOpenPanel(const OpenPanelRequest& request) = 0;
  // Shows `path` selected in the file browser, rooted at `rootPath` (may be empty). Returns
  // whether the browser could be asked.
  virtual bool revealInFileBrowser(const std::string& path, const std::string& rootPath) = 0;
  virtual void setCursor(const Cursor& cursor) = 0;
  // The image named `name` in the application's resources becomes the application icon.
  virtual void setApplicationIconImage(const std::string& name) = 0;
  // Brings the application to the front.
  virtual void activateIgnoringOtherApps() = 0;
  // The application menu's standard commands: "hide", "hideOtherApplications",
  // "unhideAllApplications".
  virtual void performApplicationCommand(const std::string& command) = 0;
  // A Scan batch runs as a chain of run-loop tasks between batchStarted() and batchEnded();
  // after each page it reports how many pages it has received so far. A window shows the
  // progress with its Stop command meanwhile. Front ends without a window do nothing.
  virtual void batchStarted() {}
  virtual void batchProgress(int pagesReceived) {}
  virtual void batchEnded() {}
  // Text recognition runs beside the batch: after each page, and while the batch waits for
  // recognition at its end, it reports how many pages are still being recognised (0 when all
  // are done). Drawing only, as with batchProgress.
  virtual void recognitionProgress(int pagesBeingRecognised) {}
};

}  // namespace fb::ui
