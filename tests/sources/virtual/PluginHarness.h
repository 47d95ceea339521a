#pragma once
// Loads the built virtual feeder from a private copy of its bundle (so each test writes its own
// zvscan.plist and Info.plist) and drives it through DS_Entry as the program does. The copy's
// private folders ($XDG_RUNTIME_DIR and $HOME for the time of the test) lie in the test's own
// temporary folder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/twain/TwainTypes.h"
#include "sources/virtual/Page.h"
#include "support/LoadedPlugin.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TwainDriver.h"

namespace fbtest {

inline constexpr const char* kBundleName = "Zelvora Virtual Feeder.ds";

// One page as the program receives it by buffered memory transfer.
using ReceivedPage = Received;

class LoadedFeeder final : public TwainDriver {
 public:
  // `defaults` becomes the "Default" dictionary of the copy's zvscan.plist (nullopt keeps the
  // shipped file); `info` adds keys to the copy's Info.plist.
  explicit LoadedFeeder(std::optional<fb::plist::Dictionary> defaults = fb::plist::Dictionary{},
                        const fb::plist::Dictionary& info = {},
                        const std::string& bundleName = kBundleName);
  ~LoadedFeeder() override;
  LoadedFeeder(const LoadedFeeder&) = delete;
  LoadedFeeder& operator=(const LoadedFeeder&) = delete;

  TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) override;

  const TempDir& dir() const { return dir_; }
  std::string bundle() const { return bundle_; }
  std::string settingsPath() const { return bundle_ + "/Versions/A/zvscan.plist"; }
  std::string runtimeDir() const { return dir_.file("runtime"); }

 private:
  TempDir dir_;
  std::string bundle_;
  std::optional<LoadedPlugin> plugin_;
  std::optional<ScopedEnv> runtime_, home_;
};

// The rows the generator makes for page `number` in this geometry.
std::vector<std::vector<std::uint8_t>> expectedRows(const fb::virtualfeeder::PageGeometry& g,
                                                    std::uint64_t number, std::int64_t from = 0,
                                                    std::int64_t to = -1);
// The geometry a received page describes.
fb::virtualfeeder::PageGeometry geometryOf(const TW_IMAGEINFO& info);
double fix32(const TW_FIX32& f);

// Captures what the process writes to standard error meanwhile (the plugin's console lines).
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  std::string text();

 private:
  int saved_ = -1;
  std::string path_;
  TempDir dir_;
};

}  // namespace fbtest
