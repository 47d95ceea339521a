#include "frontends/desktop/MainWindow.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/AppDelegate.h"
#include "ui/ImageView.h"

namespace fbdesk {

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

int rounded(double v) {
  return static_cast<int>(std::lround(v));
}

// The window's content: as large as the model's content size.
class ContentWidget final : public QWidget {
 public:
  ContentWidget(fb::ui::Window& window, QWidget* parent) : QWidget(parent), window_(window) {}
  QSize sizeHint() const override {
    return QSize(rounded(window_.contentSize().width), rounded(window_.contentSize().height));
  }

 private:
  fb::ui::Window& window_;
};

QScrollArea* scrollArea(fb::ui::ScrollView& model, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(qs(model.name()));
  area->setFrameShape(QFrame::NoFrame);
  area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return area;
}

Qt::ScrollBarPolicy policy(bool has) {
  return has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
}

}  // namespace

MainWindow::MainWindow(AppDelegate& app, fb::ui::Menu& mainMenu)
    : app_(app), window_(*app.outlets.feederBenchWindow) {
  setObjectName(qs(window_.name()));
  setUnifiedTitleAndToolBarOnMac(true);
  menus_ = std::make_unique<MenuBarBinding>(mainMenu, *menuBar());
  auto* bar = new QToolBar(this);
  addToolBar(Qt::TopToolBarArea, bar);
  toolbarWidget_ = bar;
  bar->installEventFilter(this);
  menuBar()->installEventFilter(this);
  toolbar_ = std::make_unique<ToolbarBinding>(*app_.outlets.feederBenchToolbar, *bar);
  buildPanes();

  listeners_.emplace_back(window_, [this](fb::ui::Object&, fb::ui::Property) { syncWindow(); });
  if (app_.outlets.feederBenchSplitView)
    listeners_.emplace_back(*app_.outlets.feederBenchSplitView,
                            [this](fb::ui::Object&, fb::ui::Property property) {
                              if (property == fb::ui::Property::dividerPosition) syncDivider();
                            });
  if (app_.outlets.showImageScrollView)
    listeners_.emplace_back(*app_.outlets.showImageScrollView,
                            [this](fb::ui::Object&, fb::ui::Property) { syncScrollers(); });
  if (app_.outlets.thumbnailView)
    listeners_.emplace_back(*app_.outlets.thumbnailView,
                            [this](fb::ui::Object&, fb::ui::Property) { syncScrollers(); });
  if (app_.outlets.feederBenchToolbar_Scan)
    listeners_.emplace_back(*app_.outlets.feederBenchToolbar_Scan,
                            [this](fb::ui::Object&, fb::ui::Property property) {
                              if (property == fb::ui::Property::enabled &&
                                  app_.outlets.feederBenchToolbar_Scan->isEnabled())
                                showProgress({});
                            });
  lastOrigin_ = window_.frame().origin;
  lastContentSize_ =
      QSize(rounded(window_.contentSize().width), rounded(window_.contentSize().height));
  centralWidget()->installEventFilter(this);
  syncScrollers();
  syncWindow();
}

MainWindow::~MainWindow() {
  listeners_.clear();
  toolbar_.reset();
  menus_.reset();
}

void MainWindow::buildPanes() {
  auto* content = new ContentWidget(window_, this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Horizontal, content);
  splitter_->setObjectName(
      qs(app_.outlets.feederBenchSplitView ? app_.outlets.feederBenchSplitView->name() : ""));
  splitter_->setChildrenCollapsible(false);
  splitter_->setHandleWidth(1);
  layout->addWidget(splitter_);
  setCentralWidget(content);

  pageListArea_ = scrollArea(*app_.outlets.thumbnailView, splitter_);
  pageListArea_->setWidgetResizable(true);
  pageList_ = new TableWidget(*app_.outlets._tableViewMain);
  pageListArea_->setWidget(pageList_);
  pageList_->setScrollArea(pageListArea_);

  previewArea_ = scrollArea(*app_.outlets.showImageScrollView, splitter_);
  preview_ = new ViewWidget(*app_.outlets.previewView);
  preview_->setScrollArea(previewArea_);
  const auto grey = ImageView::kBackground;
  const QColor background = QColor::fromRgbF(
      static_cast<float>(grey.red), static_cast<float>(grey.green), static_cast<float>(grey.blue));
  preview_->setSurround(background);
  QPalette viewportPalette = previewArea_->viewport()->palette();
  viewportPalette.setColor(QPalette::Window, background);
  previewArea_->viewport()->setPalette(viewportPalette);
  previewArea_->viewport()->setAutoFillBackground(true);
  previewArea_->setWidget(preview_);

  splitter_->addWidget(pageListArea_);
  splitter_->addWidget(previewArea_);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({rounded(app_.outlets.thumbnailView->frame().width()),
                       rounded(app_.outlets.showImageScrollView->frame().width())});
  connect(splitter_, &QSplitter::splitterMoved, this, [this] { panesResized(); });
  pageListArea_->installEventFilter(this);
  previewArea_->installEventFilter(this);

  progressPanel_ = new QFrame(content);
  progressPanel_->setObjectName("batchProgressWindow");
  progressPanel_->setStyleSheet(
      "#batchProgressWindow { background: rgba(40, 40, 40, 200); border-radius: 6px; }"
      " QLabel { color: white; padding: 6px 8px; }");
  auto* row = new QHBoxLayout(progressPanel_);
  row->setContentsMargins(6, 4, 6, 4);
  progress_ = new QLabel(progressPanel_);
  progress_->setObjectName("batchProgress");
  progress_->setAlignment(Qt::AlignCenter);
  row->addWidget(progress_);
  stop_ = new QPushButton(progressPanel_);
  stop_->setObjectName("stopBatch");
  row->addWidget(stop_);
  // Pressed once, the button stays greyed until the batch has ended.
  auto stop = [this] {
    stop_->setEnabled(false);
    app_.stopBatch();
  };
  connect(stop_, &QPushButton::clicked, this, stop);
  progressPanel_->hide();
  // Escape stops a running batch; it is not taken from anything else otherwise.
  escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape_->setContext(Qt::WindowShortcut);
  escape_->setEnabled(false);
  connect(escape_, &QShortcut::activated, this, stop);
}

void MainWindow::syncWindow() {
  setWindowTitle(qs(window_.title()));
  // The content follows the model's size when the model changes it; the window grows by its
  // bars. A size the user gave the window is the model's already (eventFilter).
  QWidget* content = centralWidget();
  QSize wanted(rounded(window_.contentSize().width), rounded(window_.contentSize().height));
  if (wanted != lastContentSize_) {
    lastContentSize_ = wanted;
    if (content && isVisible() && content->size() != wanted && !wanted.isEmpty())
      resize(size() + (wanted - content->size()));
  }
  if (window_.frame().origin != lastOrigin_) {
    lastOrigin_ = window_.frame().origin;
    // Only centring moves the model's window: centre it on its screen.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  if (window_.isVisible() && !isVisible()) {
    // The first window fits the screen, the menu bar included: on a small or scaled screen
    // the content gives up what does not fit.
    resize(sizeHint());
    fitIntoScreen();
    show();
    // Only a shown window knows the frame its window manager puts around it.
    QTimer::singleShot(0, this, [this] { fitIntoScreen(); });
  }
  if (window_.isVisible() && window_.isKeyWindow()) {
    raise();
    activateWindow();
  }
  if (!window_.isVisible() && isVisible()) hide();
  if (window_.isMiniaturized() && !isMinimized() && isVisible()) showMinimized();
  if (!window_.isMiniaturized() && isMinimized()) showNormal();
}

void MainWindow::fitIntoScreen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QSize frameExtra = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
  const QSize room = available.size() - frameExtra;
  const QSize wanted = size().boundedTo(room).expandedTo(minimumSize());
  if (wanted != size()) resize(wanted);
  QRect frame(QPoint(), wanted + frameExtra);
  frame.moveCenter(available.center());
  // A window larger than the screen keeps its top left corner (and the menu bar) on it.
  frame.moveTopLeft(
      QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top())));
  if (!isVisible() || frameGeometry().topLeft() != frame.topLeft()) move(frame.topLeft());
}

void MainWindow::syncDivider() {
  fb::ui::SplitView* split = app_.outlets.feederBenchSplitView;
  if (!split) return;
  std::optional<double> position = split->positionOfDividerAtIndex(0);
  if (!position) return;
  // The application moved the divider: lay the panes out, give the model their frames and
  // report the new layout, as the platform's split view does inside the same call. The resize
  // events of this layout are not the user's.
  layingOut_ = true;
  const bool hidden = split->isDividerHidden(0);
  splitter_->setHandleWidth(hidden ? 0 : 1);
  splitter_->handle(1)->setEnabled(!hidden);
  const int total =
      splitter_->width() > 0 ? splitter_->width() : rounded(window_.contentSize().width);
  const int height =
      splitter_->height() > 0 ? splitter_->height() : rounded(window_.contentSize().height);
  // A negative position collapses the page list.
  const int left = *position < 0 ? 0 : std::min(total, rounded(*position));
  const int handle = left > 0 ? splitter_->handleWidth() : 0;
  const int right = std::max(0, total - left - handle);
  pageListArea_->setVisible(left > 0);
  splitter_->setSizes({left, right});
  layingOut_ = false;
  if (app_.outlets.thumbnailView)
    app_.outlets.thumbnailView->setFrame(fb::graphics::Rect(0, 0, left, height));
  if (app_.outlets.showImageScrollView)
    app_.outlets.showImageScrollView->setFrame(fb::graphics::Rect(left + handle, 0, right, height));
  split->userResizedSubviews();
}

void MainWindow::syncScrollers() {
  if (app_.outlets.showImageScrollView) {
    previewArea_->setVerticalScrollBarPolicy(
        policy(app_.outlets.showImageScrollView->hasVerticalScroller()));
    previewArea_->setHorizontalScrollBarPolicy(
        policy(app_.outlets.showImageScrollView->hasHorizontalScroller()));
  }
  if (app_.outlets.thumbnailView) {
    pageListArea_->setVerticalScrollBarPolicy(
        policy(app_.outlets.thumbnailView->hasVerticalScroller()));
    pageListArea_->setHorizontalScrollBarPolicy(
        policy(app_.outlets.thumbnailView->hasHorizontalScroller()));
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The content's size the user (or the bars) gave it is the model window's.
  if (watched == centralWidget() && event->type() == QEvent::Resize && isVisible()) {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    lastContentSize_ = size;
    window_.setContentSize({static_cast<double>(size.width()), static_cast<double>(size.height())});
  }
  // Bars that grow (a language whose script needs taller lines) make the window grow, so that
  // the content keeps its size.
  if ((watched == menuBar() || watched == toolbarWidget_) && event->type() == QEvent::Resize &&
      isVisible() && !isMaximized() && !isFullScreen()) {
    auto* resize = static_cast<QResizeEvent*>(event);
    if (resize->oldSize().isValid()) {
      const int grown = resize->size().height() - resize->oldSize().height();
      int height = this->height() + grown;
      if (QScreen* screen = this->screen())
        height = std::min(height, screen->availableGeometry().height() -
                                      (frameGeometry().height() - geometry().height()));
      if (grown != 0 && height != this->height()) this->resize(width(), height);
    }
  }
  if ((watched == previewArea_ || watched == pageListArea_) && event->type() == QEvent::Resize &&
      !layingOut_) {
    panesResized();
    placeProgress();
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::panesResized() {
  if (!app_.outlets.thumbnailView || !app_.outlets.showImageScrollView || !isVisible()) return;
  const int left = pageListArea_->isVisible() ? pageListArea_->width() : 0;
  const int handle = left > 0 ? splitter_->handleWidth() : 0;
  const fb::graphics::Rect thumbs(0, 0, left, pageListArea_->height());
  const fb::graphics::Rect panel(left + handle, 0, previewArea_->width(), previewArea_->height());
  const fb::graphics::Rect oldPanel = app_.outlets.showImageScrollView->frame();
  const bool thumbsChanged = app_.outlets.thumbnailView->frame() != thumbs;
  if (!thumbsChanged && oldPanel == panel) return;

  // A preview that filled its scroll view keeps filling it, and the fit frame with it.
  if (app_.outlets.previewView && oldPanel.size != panel.size &&
      app_.outlets.previewView->frame().size == oldPanel.size &&
      app_.pageList._fitOrAcutalImage == 1) {
    const double dw = panel.width() - oldPanel.width();
    const double dh = panel.height() - oldPanel.height();
    app_.outlets.previewView->setFrameSize(panel.size);
    for (fb::graphics::Rect* r : {&app_.display.orgRect, &app_.display.saveRect}) {
      r->size.width += dw;
      r->size.height += dh;
    }
  }
  app_.outlets.thumbnailView->setFrame(thumbs);
  app_.outlets.showImageScrollView->setFrame(panel);
  if (app_.outlets.feederBenchSplitView) app_.outlets.feederBenchSplitView->userResizedSubviews();
  if (app_.outlets.previewView) app_.outlets.previewView->viewDidEndLiveResize();
}

void MainWindow::showProgress(const QString& text) {
  progress_->setText(text);
  progressPanel_->setVisible(!text.isEmpty());
  if (!text.isEmpty()) {
    progressPanel_->adjustSize();
    placeProgress();
    progressPanel_->raise();
  }
}

void MainWindow::setBatchRunning(bool running, const QString& stopText) {
  batchRunning_ = running;
  stop_->setText(stopText);
  stop_->setEnabled(running);
  escape_->setEnabled(running);
}

QString MainWindow::progressText() const {
  return progress_->isVisible() ? progress_->text() : QString();
}

void MainWindow::placeProgress() {
  if (!progressPanel_ || !previewArea_) return;
  QPoint areaTopLeft = previewArea_->mapTo(centralWidget(), QPoint(0, 0));
  QRect area(areaTopLeft, previewArea_->size());
  QSize size = progressPanel_->sizeHint();
  progressPanel_->setGeometry(area.center().x() - size.width() / 2,
                              area.bottom() - size.height() - 24, size.width(), size.height());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The model closes the window (and ends the program); a batch, or a source call waiting
  // for the device (a file transfer's page), must first be done.
  event->ignore();
  if (batchRunning_ || app_.sourceCallUnderWay()) return;
  window_.performClose();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The split view lays its panes out again in the new direction (the page list on the right
  // in a right-to-left language); it does not by itself until it is resized.
  if (event->type() == QEvent::LayoutDirectionChange && splitter_)
    QTimer::singleShot(0, this, [this] { splitter_->setSizes(splitter_->sizes()); });
  if (event->type() == QEvent::WindowStateChange) {
    if (isMinimized() && !window_.isMiniaturized()) window_.miniaturize();
    if (!isMinimized() && window_.isMiniaturized()) window_.deminiaturize();
  }
}

}  // namespace fbdesk
