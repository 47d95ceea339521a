#pragma once
// The virtual feeder as a TWAIN data source on the shared state machine (DataSource.h): its
// handlers load the feeder's pages, describe and deliver them, and inject the faults of its
// settings.
//
// MSG_ENABLEDS scans at once (state 6) and announces MSG_XFERREADY; MSG_ENABLEDSUIONLY shows the
// setup dialog (SetupUi). The settings file is read at every open and enable.
//
// One thread at a time; the exported entry serialises its callers.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/twain/TwainTypes.h"
#include "sources/common/DataSource.h"
#include "sources/virtual/FeederSettings.h"
#include "sources/virtual/FolderFeed.h"
#include "sources/virtual/Page.h"
#include "sources/virtual/PageFile.h"
#include "sources/virtual/SetupUi.h"
#include "sources/virtual/StripSequencer.h"

namespace fb::virtualfeeder {

// Byte written into the padding at the end of each reported row, so that a copy that takes
// BytesPerRow bytes instead of the line shows a visible stripe.
inline constexpr std::uint8_t kPaddingGarbage = 0xA5;
inline constexpr const char* kDefaultFileName = "VirtualFeederPage.bmp";
// The user's private folder for pages written by file transfer (userPrivateFolder()).
inline constexpr const char* kPrivateFolderName = "feederbench-virtual";

struct SourceEnvironment {
  // The bundle's "Versions/A" folder: zvscan.plist and Resources/Info.plist are in it.
  std::string contentsFolder;
  // Where default transfer files go (platform/foundation/SecureFolder.h); may fail with a
  // message.
  std::function<std::optional<std::string>(std::string*)> privateFolder;
  std::shared_ptr<const ImageDecoder> decoder;
  std::unique_ptr<SetupUi> setupUi;
};

class VirtualSource final : public fb::sourcekit::DataSource {
 public:
  explicit VirtualSource(SourceEnvironment environment);
  ~VirtualSource() override;

  // How the feeder waits out "StripDelayMs" before each strip (tests count instead of sleep).
  using Pause = std::function<void(std::chrono::milliseconds)>;
  void setPause(Pause pause) { pause_ = std::move(pause); }

 private:
  class Host;

  // Session (VirtualSource.cpp)
  fb::sourcekit::IdentityNames identityNames() const override;
  Result open() override;
  Result startBatch(fb::sourcekit::BatchStart from) override;
  void endBatch() override;
  bool showSetup() override;
  void dismissSetup(bool unfinished) override;
  // Transfers (VirtualSourceTransfer.cpp)
  Result describePage(fb::sourcekit::PageDescription& page) override;
  void memoryBuffers(TW_SETUPMEMXFER& buffers) override;
  PageAnswer strip(TW_IMAGEMEMXFER& xfer) override;
  PageAnswer filePage() override;
  std::size_t pagesPending() const override { return pending_; }
  std::size_t nextPage() override;
  std::string defaultFileName(TW_UINT16) const override { return kDefaultFileName; }
  bool takesFileFormat(TW_UINT16 format) const override;

  // Opens the current page if it is not open; false when it cannot be produced.
  bool openCurrentPage();
  StripPlan stripPlanFor(const PageGeometry& geometry, std::int64_t pageNumber) const;
  PageGeometry configuredGeometry() const;

  SourceEnvironment env_;
  std::unique_ptr<Host> host_;
  FeederSettings settings_;
  Pause pause_ = [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); };

  // The feeder during a scan: pages left, the page being transferred.
  std::unique_ptr<PageFeed> feed_;
  std::size_t pageIndex_ = 0;
  std::size_t pending_ = 0;
  std::unique_ptr<Page> page_;
  bool pageBroken_ = false;
  std::optional<StripSequencer> strips_;
  bool transferEnded_ = false;
};

}  // namespace fb::virtualfeeder
