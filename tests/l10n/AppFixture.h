#pragma once
// An application object on temporary paths, with a resources folder the test fills with small
// language tables, the preferred language set through the environment, and a debug log that
// the test may switch on (its lines then reach the console, where a capture reads them).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "platform/runloop/HeadlessRunLoop.h"
#include "platform/ui/HeadlessPresenter.h"
#include "product/Paths.h"
#include "support/TempDir.h"

namespace fbtest {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class AppFixture : public testing::Test {
 protected:
  TempDir tmp;
  std::string bundle = tmp.str() + "/FeederBench.app";
  Paths paths = Paths::under(tmp.str(), bundle);
  fb::HeadlessRunLoop loop;
  fb::ui::HeadlessPresenter presenter{loop};
  std::unique_ptr<AppDelegate> app;
  // The preferred language is English unless a test says otherwise.
  ScopedEnv language{"LANGUAGE", "en_US"};

  AppFixture() {
    std::filesystem::create_directories(paths.resourcesFolder());
    std::filesystem::create_directories(bundle + "/Contents/MACOS");
  }

  std::string resources() const { return paths.resourcesFolder(); }

  // Installs a language folder with a string table of the given entries.
  void installLanguage(const std::string& folder,
                       const std::map<std::string, std::string>& entries = {}) {
    std::string text;
    for (const auto& [key, value] : entries) text += "\"" + key + "\" = \"" + value + "\";\n";
    writeFile(resources() + "/" + folder + "/Localizable.strings", text);
  }

  // Switches the debug log on at level 3, so that its lines also go to the console.
  void enableDebugLog() { writeFile(paths.debugConfig, "DebugLevel 3\n"); }

  void makeApp() { app = std::make_unique<AppDelegate>(paths, loop, presenter); }

  // A data-source bundle in the catalogue, chosen as the current source.
  std::string addDataSource(const std::string& name = "Scanner.ds") {
    std::string dsPath = paths.sourcesFolder + "/" + name;
    std::filesystem::create_directories(dsPath + "/Versions/A");
    app->catalogue.dsDatas.emplace_back(name, dsPath, "Zelvora", "FS 300");
    app->catalogue.currentDSIndex = static_cast<std::int32_t>(app->catalogue.dsDatas.size()) - 1;
    app->catalogue.currentProductName = "FS 300";
    return dsPath + "/Versions/A/zvscan.plist";
  }
};

}  // namespace fbtest
