#pragma once
// An application object on temporary paths: a private application bundle with the English
// language table, a private sources folder holding renamed copies of the virtual feeder, the
// headless run loop and presenter. The TWAIN session and the manager are process-wide, so
// every test starts and ends with both reset.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runloop/HeadlessRunLoop.h"
#include "platform/twain/DataSourceManager.h"
#include "platform/ui/HeadlessPresenter.h"
#include "product/Paths.h"
#include "support/TempDir.h"
#include "twain/TWAINHandler.h"

namespace apptest {

namespace fs = std::filesystem;

inline constexpr const char* kFeederBundle = "Zelvora Virtual Feeder.ds";

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override { layOut(); }

  void TearDown() override {
    app_.reset();
    resetSession();
    fb::setMainRunLoop(nullptr);
  }

  // A fresh run: new folders under the test's temporary folder, a new loop and presenter.
  // Tests that go through a table of cases call it between cases.
  void startOver() {
    TearDown();
    layOut();
  }

  fb::HeadlessRunLoop& loop() { return *loop_; }
  fb::ui::HeadlessPresenter& presenter() { return *presenter_; }

  static void resetSession() {
    delete gTWAINHandler;
    gTWAINHandler = nullptr;
    fb::dsm::reset();
    gStartupAborted = 0;
  }

  // A copy of the virtual feeder under `folder`, reporting `product` by `maker`, with extra
  // keys in its settings' "Default" dictionary.
  std::string addSource(const std::string& folder, const std::string& product,
                        const std::string& maker = "Zelvora",
                        const fb::plist::Dictionary& defaults = {}) {
    std::string dir = paths_.sourcesFolder + "/" + folder;
    fs::copy(fs::path(FB_TEST_SOURCES_DIR) / kFeederBundle, dir, fs::copy_options::recursive);
    std::string info = dir + "/Versions/A/Resources/Info.plist";
    auto dict = fb::plist::readDictionaryFile(info);
    EXPECT_TRUE(dict);
    (*dict)["ProductName"] = product;
    (*dict)["Manufacturer"] = maker;
    EXPECT_TRUE(fb::plist::writeDictionaryFile(info, *dict));
    if (!defaults.empty()) setSourceDefaults(folder, defaults);
    return dir;
  }

  void setSourceDefaults(const std::string& folder, const fb::plist::Dictionary& values) {
    std::string path = languageFile(folder);
    auto file = fb::plist::readDictionaryFile(path);
    ASSERT_TRUE(file);
    fb::plist::Dictionary d;
    if (auto* old = fb::plist::dictionaryFor(*file, "Default")) d = *old;
    for (const auto& [k, v] : values) d[k] = v;
    (*file)["Default"] = d;
    ASSERT_TRUE(fb::plist::writeDictionaryFile(path, *file));
  }

  void layOut() {
    resetSession();
    std::string base = root_.str() + "/run" + std::to_string(++runs_);
    fs::create_directories(base);
    bundle_ = base + "/FeederBench.app";
    fs::create_directories(bundle_ + "/Contents/MACOS");
    fs::create_directories(bundle_ + "/Contents/Resources");
    fs::copy(fs::path(FB_TEST_SOURCE_TREE) / "resources/en.lproj",
             fs::path(bundle_) / "Contents/Resources/en.lproj", fs::copy_options::recursive);
    ASSERT_TRUE(fb::plist::writeDictionaryFile(bundle_ + "/Contents/Info.plist",
                                               {{"CFBundleShortVersionString", "1.0.0"}}));
    paths_ = Paths::under(base, bundle_);
    fs::create_directories(paths_.sourcesFolder);
    fs::create_directories(paths_.tempFolder);
    loop_ = std::make_unique<fb::HeadlessRunLoop>();
    presenter_ = std::make_unique<fb::ui::HeadlessPresenter>(*loop_);
    fb::setMainRunLoop(loop_.get());
    alertKeys_.clear();
    presenter_->setAlertHandler([this](const fb::ui::Alert& a) { alertKeys_.push_back(a.key); });
  }

  std::string languageFile(const std::string& folder) const {
    return paths_.sourcesFolder + "/" + folder + "/Versions/A/zvscan.plist";
  }

  // The data source's "Default" / "Language".
  std::optional<std::int64_t> sourceLanguage(const std::string& folder) const {
    auto file = fb::plist::readDictionaryFile(languageFile(folder));
    if (!file) return std::nullopt;
    const fb::plist::Dictionary* d = fb::plist::dictionaryFor(*file, "Default");
    return d ? fb::plist::integerFor(*d, "Language") : std::nullopt;
  }

  void writeProfile(const fb::plist::Dictionary& root) {
    ASSERT_TRUE(fb::plist::writeDictionaryFile(paths_.profileFile(), root));
  }
  std::optional<fb::plist::Dictionary> profile() const {
    return fb::plist::readDictionaryFile(paths_.profileFile());
  }

  AppDelegate& construct() {
    app_ = std::make_unique<AppDelegate>(paths_, *loop_, *presenter_);
    return *app_;
  }
  AppDelegate& launch() {
    construct();
    app_->applicationWillFinishLaunching();
    app_->applicationDidFinishLaunching();
    return *app_;
  }

  fbtest::TempDir root_;
  std::string bundle_;
  Paths paths_;
  int runs_ = 0;
  std::unique_ptr<fb::HeadlessRunLoop> loop_;
  std::unique_ptr<fb::ui::HeadlessPresenter> presenter_;
  std::unique_ptr<AppDelegate> app_;
  std::vector<std::string> alertKeys_;
};

}  // namespace apptest
