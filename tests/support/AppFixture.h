#pragma once
// An application object on temporary paths: a private application bundle with the English
// language table, a private sources folder holding renamed copies of the virtual feeder, the
// headless run loop and presenter. The TWAIN session, the manager and every other process-wide
// value (ProcessState.h) are put back before and after each test. Tests of the language tables
// start with no table and install small ones of their own; English is the preferred language
// unless a test says otherwise.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runloop/HeadlessRunLoop.h"
#include "platform/ui/HeadlessPresenter.h"
#include "product/Paths.h"
#include "support/BundleTree.h"
#include "support/ProcessState.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace fbtest {

namespace fs = std::filesystem;

class AppFixture : public ::testing::Test {
 protected:
  // The language tables the private bundle starts with.
  enum class Tables { english, none };
  explicit AppFixture(Tables tables = Tables::english) : tables_(tables) {}

  void SetUp() override { layOut(); }

  void TearDown() override {
    app_.reset();
    resetProcessState();
  }

  // A fresh run: new folders under the test's temporary folder, a new loop and presenter.
  // Tests that go through a table of cases call it between cases.
  void startOver() {
    TearDown();
    layOut();
  }

  fb::HeadlessRunLoop& loop() { return *loop_; }
  fb::ui::HeadlessPresenter& presenter() { return *presenter_; }

  static void resetSession() { resetProcessState(); }

  // A copy of the virtual feeder under `folder`, reporting `product` by `maker`, with extra
  // keys in its settings' "Default" dictionary.
  std::string addSource(const std::string& folder, const std::string& product,
                        const std::string& maker = "Zelvora",
                        const fb::plist::Dictionary& defaults = {}) {
    std::string dir = copyFeederInto(paths_.sourcesFolder, folder);
    renameSource(dir, product, maker);
    if (!defaults.empty()) setSourceDefaults(folder, defaults);
    return dir;
  }

  void setSourceDefaults(const std::string& folder, const fb::plist::Dictionary& values) {
    mergeSourceDefaults(paths_.sourcesFolder + "/" + folder, values);
  }

  void layOut() {
    resetProcessState();
    std::string base = root_.str() + "/run" + std::to_string(++runs_);
    fs::create_directories(base);
    if (tables_ == Tables::english) {
      bundle_ = layOutPrivateAppBundle(base);
    } else {
      bundle_ = base + "/FeederBench.app";
      fs::create_directories(bundle_ + "/Contents/MACOS");
    }
    paths_ = Paths::under(base, bundle_);
    fs::create_directories(paths_.resourcesFolder());
    fs::create_directories(paths_.sourcesFolder);
    fs::create_directories(paths_.tempFolder);
    loop_ = std::make_unique<fb::HeadlessRunLoop>();
    presenter_ = std::make_unique<fb::ui::HeadlessPresenter>(*loop_);
    fb::setMainRunLoop(loop_.get());
    alertKeys_.clear();
    presenter_->setAlertHandler([this](const fb::ui::Alert& a) { alertKeys_.push_back(a.key); });
  }

  std::string languageFile(const std::string& folder) const {
    return sourceSettingsPath(paths_.sourcesFolder + "/" + folder);
  }

  // The data source's "Default" / "Language".
  std::optional<std::int64_t> sourceLanguage(const std::string& folder) const {
    return sourceDefault(paths_.sourcesFolder + "/" + folder, "Language");
  }

  void writeProfile(const fb::plist::Dictionary& root) {
    ASSERT_TRUE(fb::plist::writeDictionaryFile(paths_.profileFile(), root));
  }
  std::optional<fb::plist::Dictionary> profile() const {
    return fb::plist::readDictionaryFile(paths_.profileFile());
  }

  std::string resources() const { return paths_.resourcesFolder(); }

  // Installs a language folder with a string table of the given entries.
  void installLanguage(const std::string& folder,
                       const std::map<std::string, std::string>& entries = {}) {
    std::string text;
    for (const auto& [key, value] : entries) text += "\"" + key + "\" = \"" + value + "\";\n";
    writeFile(resources() + "/" + folder + "/Localizable.strings", text);
  }

  // Switches the debug log on at level 3, so that its lines also go to the console.
  void enableDebugLog() { writeFile(paths_.debugConfig, "DebugLevel 3\n"); }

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

  // A data-source bundle in the catalogue of a constructed application, chosen as the current
  // source; the path of its settings file.
  std::string addDataSource(const std::string& name = "Scanner.ds") {
    std::string dsPath = paths_.sourcesFolder + "/" + name;
    fs::create_directories(dsPath + "/Versions/A");
    app_->catalogue.dsDatas.emplace_back(name, dsPath, "Zelvora", "FS 300");
    app_->catalogue.currentDSIndex = static_cast<std::int32_t>(app_->catalogue.dsDatas.size()) - 1;
    app_->catalogue.currentProductName = "FS 300";
    return sourceSettingsPath(dsPath);
  }

  // The preferred language is English unless a test says otherwise.
  ScopedEnv language_{"LANGUAGE", "en_US"};
  TempDir root_;
  Tables tables_;
  std::string bundle_;
  Paths paths_;
  int runs_ = 0;
  std::unique_ptr<fb::HeadlessRunLoop> loop_;
  std::unique_ptr<fb::ui::HeadlessPresenter> presenter_;
  std::unique_ptr<AppDelegate> app_;
  std::vector<std::string> alertKeys_;
};

}  // namespace fbtest
