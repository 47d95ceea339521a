#pragma once
// The desktop program in the test process, on a temporary root: a private bundle whose
// resources and Info.plist are the build's (linked), with its own Contents/MACOS for the
// profile; a sources folder holding copies of the virtual feeder; HOME and the runtime folder
// inside the root, so that the default save folder and the feeder's transfer files stay there.
// Every fixed path of the program lies under the root (Paths::under).
//
// The window is driven as a user drives it: clicks on the real toolbar buttons, rows and menu
// actions, typing into the real fields. Waiting is a bounded loop on a condition.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QtTestApplication.h"
#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/InterfaceResource.h"
#include "frontends/cli/UiState.h"
#include "frontends/desktop/DesktopApp.h"
#include "frontends/desktop/MainWindow.h"
#include "frontends/desktop/QtPresenter.h"
#include "frontends/desktop/WindowCleanup.h"
#include "platform/foundation/LanguageFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/twain/DataSourceManager.h"
#include "support/BundleTree.h"
#include "support/ProcessState.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "twain/TWAINHandler.h"

namespace desktoptest {

namespace fs = std::filesystem;

using fbtest::kFeederBundle;

// One program's folders under a root.
struct Tree {
  std::string root, bundle, sources, home, runtime;

  explicit Tree(const std::string& at) : root(at) {
    bundle = fbtest::layOutLinkedAppBundle(root);
    sources = fbtest::sourcesFolderUnder(root);
    fs::create_directories(sources);
    home = root + "/home";
    fs::create_directories(home);
    runtime = root + "/run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(root + "/tmp");
  }

  // A copy of the virtual feeder in folder `name`, named `product`, with small quick pages.
  std::string addFeeder(const std::string& name = kFeederBundle, const std::string& product = "") {
    std::string dir = fbtest::copyFeederInto(sources, name);
    if (!product.empty()) fbtest::renameSource(dir, product);
    setFeeder(name, {{"ImageWidth", std::int64_t(400)},
                     {"ImageLength", std::int64_t(560)},
                     {"XResolution", 100.0},
                     {"YResolution", 100.0},
                     {"PixelType", std::int64_t(2)},
                     {"RowsPerStrip", std::int64_t(64)},
                     {"PageCount", std::int64_t(3)}});
    return dir;
  }
  std::string feederSettings(const std::string& name = kFeederBundle) const {
    return sources + "/" + name + "/Versions/A/zvscan.plist";
  }
  void setFeeder(const std::string& name, const fb::plist::Dictionary& values) const {
    fbtest::mergeSourceDefaults(sources + "/" + name, values);
  }
  std::optional<std::int64_t> feederLanguage(const std::string& name = kFeederBundle) const {
    return fbtest::sourceDefault(sources + "/" + name, "Language");
  }
  std::string profile() const { return bundle + "/Contents/MACOS/ZvFeederBench_lng.plist"; }
};

// A menu title as a person reads it: without the mnemonic's mark ("&File", "ファイル (&F)").
inline std::string plainTitle(const QAction* action) {
  QString t = action->text();
  t.remove(QRegularExpression(QStringLiteral(" \\(&.\\)$")));
  QString out;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] != '&') {
      out += t[i];
    } else if (i + 1 < t.size() && t[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out.toStdString();
}

// The state as both programs report it, with this tree's root written as "<root>" and the keys
// that the toolkit owns taken out: the window's place on the screen and the panes' frames that
// follow the window's layout.
inline nlohmann::json comparableState(nlohmann::json state, const std::string& root) {
  std::function<void(nlohmann::json&)> scrub = [&](nlohmann::json& j) {
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      for (auto at = s.find(root); at != std::string::npos; at = s.find(root))
        s.replace(at, root.size(), "<root>");
      j = s;
    } else if (j.is_structured()) {
      for (auto& child : j) scrub(child);
    }
  };
  scrub(state);
  state.erase("presenter");
  for (const char* outlet :
       {"feederBenchWindow", "twainSelectSourceWindow", "thumbnailView", "showImageScrollView",
        "_tableViewMain", "_tableViewSelectSource", "_tableViewTWAIN", "feederBenchSplitView"}) {
    if (state["outlets"].contains(outlet) && state["outlets"][outlet].is_object())
      state["outlets"][outlet].erase("frame");
  }
  return state;
}

// Share of the pixels of `image` inside `r` that are near white (the paper of a page).
inline double whiteShare(const QImage& image, const QRect& r) {
  int white = 0, all = 0;
  for (int y = r.top(); y <= r.bottom(); y += 2)
    for (int x = r.left(); x <= r.right(); x += 2) {
      QColor c = image.pixelColor(x, y);
      ++all;
      if (c.red() > 235 && c.green() > 235 && c.blue() > 235) ++white;
    }
  return all ? static_cast<double>(white) / all : 0;
}

class DesktopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProcessState();
    tree_ = std::make_unique<Tree>(tmp_.str() + "/desktop");
    home_.emplace("HOME", tree_->home);
    runtime_.emplace("XDG_RUNTIME_DIR", tree_->runtime);
    language_.emplace("LANGUAGE", "en_US");
  }
  void TearDown() override {
    if (desktop_ && !desktop_->terminated()) desktop_->app().terminate();
    desktop_.reset();
    fbdesk::deleteRemainingWindows();
    loop_.reset();
    resetProcessState();
    language_.reset();
    runtime_.reset();
    home_.reset();
  }

  static void resetProcessState() { fbtest::resetProcessState(); }

  // Starts the program as main() does, without entering run(): the test's waits run the loop.
  // Every alert and standard dialog is handed to `observer` before it shows.
  void launchWithObserver(std::function<void(QDialog&)> observer) {
    loop_ = std::make_unique<fb::QtRunLoop>();
    desktop_ =
        std::make_unique<fbdesk::DesktopApp>(Paths::under(tree_->root, tree_->bundle), *loop_);
    desktop_->presenter().setDialogObserver(std::move(observer));
    desktop_->launch();
  }
  // Any alert fails the test and is answered, so that it cannot hang.
  void launch() {
    launchWithObserver([](QDialog& d) {
      ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
      QTimer::singleShot(0, &d, [&d] { d.accept(); });
    });
  }
  void launchShown() {
    launch();
    ASSERT_FALSE(desktop_->terminated());
    ASSERT_TRUE(fbtest::waitUntil([&] { return main() && main()->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main()));
  }

  AppDelegate& app() { return desktop_->app(); }
  fbdesk::MainWindow* main() { return desktop_->mainWindow(); }

  QToolButton* toolbarButton(const char* identifier) {
    QToolButton* b = main()->toolbarBinding().buttonFor(identifier);
    EXPECT_NE(b, nullptr) << identifier;
    return b;
  }
  void click(const char* identifier) {
    QToolButton* b = toolbarButton(identifier);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << identifier;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Clicks row `row` of the page list.
  void clickRow(int row) {
    fbdesk::TableWidget* list = main()->pageList();
    QRect r = list->rowRect(row);
    main()->pageListArea()->ensureVisible(r.center().x(), r.center().y());
    QTest::mouseClick(list, Qt::LeftButton, {}, r.center());
  }
  // The action of the bar's menu titled `menu`, then of its items by title, as a user finds
  // it; null when there is none.
  QAction* menuAction(const std::vector<std::string>& titles) {
    QList<QAction*> actions = main()->menuBar()->actions();
    QAction* found = nullptr;
    for (const std::string& title : titles) {
      found = nullptr;
      for (QAction* a : actions) {
        if (plainTitle(a) == title) {
          found = a;
          break;
        }
      }
      if (!found) return nullptr;
      actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
  }
  std::vector<std::string> menuBarTitles() {
    std::vector<std::string> titles;
    for (QAction* a : main()->menuBar()->actions()) titles.push_back(plainTitle(a));
    return titles;
  }
  std::string text(const std::string& folder, const char* key) {
    return fb::lookupText(
        fb::LanguageFolder::load(std::string(FB_TEST_BUNDLE_DIR) + "/Contents/Resources/" + folder),
        key);
  }
  // Writes a screenshot of the widget into the build folder, once every pending layout is done.
  bool save(QWidget* widget, const std::string& name) {
    settle();
    return widget->grab().save(QString::fromStdString(std::string(FB_TEST_BUILD_DIR) + "/" + name));
  }

  // Delivers what is pending (layout requests, repaints) before a look at the window.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  // feederbench-cli with the same start on another tree; returns its last printed state.
  nlohmann::json cliState(Tree& tree, const std::vector<std::string>& words) {
    QProcess cli;
    QStringList args = {"--root", QString::fromStdString(tree.root), "--bundle",
                        QString::fromStdString(tree.bundle)};
    for (const std::string& w : words) args << QString::fromStdString(w);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(tree.home));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(tree.runtime));
    env.insert("LANGUAGE", "en_US");
    cli.setProcessEnvironment(env);
    cli.start(
        QString::fromStdString(std::string(FB_TEST_BUNDLE_DIR) + "/Contents/MACOS/feederbench-cli"),
        args);
    EXPECT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    nlohmann::json last;
    for (const QByteArray& line : cli.readAllStandardOutput().split('\n'))
      if (line.startsWith('{')) last = nlohmann::json::parse(line.toStdString());
    return last;
  }

  fbtest::TempDir tmp_;
  std::optional<fbtest::ScopedEnv> home_, runtime_, language_;
  std::unique_ptr<Tree> tree_;
  std::unique_ptr<fb::QtRunLoop> loop_;
  std::unique_ptr<fbdesk::DesktopApp> desktop_;
};

}  // namespace desktoptest
