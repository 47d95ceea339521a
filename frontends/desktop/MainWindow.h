#pragma once
// The main window as the ui model has it: title, content size (the toolbar and the menu bar
// come on top, as on the platform the program was laid out for), the menu bar, the toolbar,
// and the split view with the page list on the left and the scrolling preview on the right.
//
// The toolkit owns what the user does to the window's geometry, as the platform does: when the
// user drags the divider or resizes the window, the panes' frames in the model follow and the
// split view reports it (userResizedSubviews); a preview that filled its scroll view keeps
// filling it (the layout's autoresizing), and so does the fit frame the application keeps for
// it. Closing goes through the model window (windowWillClose ends the program), never while a
// batch is being received.

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <memory>

#include "frontends/desktop/MenuBinding.h"
#include "frontends/desktop/ModelListener.h"
#include "frontends/desktop/TableWidget.h"
#include "frontends/desktop/ToolbarBinding.h"
#include "frontends/desktop/ViewWidget.h"
#include "platform/ui/Window.h"

class AppDelegate;

namespace fbdesk {

class MainWindow final : public QMainWindow {
 public:
  MainWindow(AppDelegate& app, fb::ui::Menu& mainMenu);
  ~MainWindow() override;

  ToolbarBinding& toolbarBinding() { return *toolbar_; }
  TableWidget* pageList() const { return pageList_; }
  ViewWidget* preview() const { return preview_; }
  QScrollArea* previewArea() const { return previewArea_; }
  QScrollArea* pageListArea() const { return pageListArea_; }
  QSplitter* splitter() const { return splitter_; }

  // The batch's progress over the preview, with its Stop button; empty hides it. It goes by
  // itself when the Scan item is enabled again.
  void showProgress(const QString& text);
  QString progressText() const;
  // While a batch runs the window cannot be closed, and the progress window's Stop button and
  // the Escape key stop the batch (after the page being received); `stopText` is the button's.
  void setBatchRunning(bool running, const QString& stopText);
  QPushButton* stopButton() const { return stop_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildPanes();
  void syncWindow();
  void fitIntoScreen();
  void syncDivider();
  void syncScrollers();
  void placeProgress();
  void panesResized();

  AppDelegate& app_;
  fb::ui::Window& window_;
  std::unique_ptr<MenuBarBinding> menus_;
  std::unique_ptr<ToolbarBinding> toolbar_;
  QSplitter* splitter_ = nullptr;
  QScrollArea* pageListArea_ = nullptr;
  QScrollArea* previewArea_ = nullptr;
  TableWidget* pageList_ = nullptr;
  ViewWidget* preview_ = nullptr;
  QWidget* progressPanel_ = nullptr;
  QLabel* progress_ = nullptr;
  QPushButton* stop_ = nullptr;
  QShortcut* escape_ = nullptr;
  QWidget* toolbarWidget_ = nullptr;
  bool batchRunning_ = false;
  bool layingOut_ = false;
  fb::graphics::Point lastOrigin_;
  QSize lastContentSize_;
  std::vector<ModelListener> listeners_;
};

}  // namespace fbdesk
