#pragma once
// The virtual feeder as a TWAIN data source: the TWAIN states 3 (loaded) to 7 (transferring)
// and every triplet it answers. A triplet the source does not know gets TWRC_FAILURE with
// TWCC_BADPROTOCOL; a known one out of sequence TWRC_FAILURE with TWCC_SEQERROR; a missing data
// record TWRC_FAILURE with TWCC_BADVALUE. The condition code of the last triplet is read with
// DG_CONTROL / DAT_STATUS / MSG_GET.
//
// MSG_ENABLEDS scans at once (state 6) and announces MSG_XFERREADY; MSG_ENABLEDSUIONLY shows the
// setup dialog (SetupUi). The settings file is read at every open and enable. Notifications go
// through the DSM_Entry of the TW_ENTRYPOINT the manager handed over, synchronously: the
// manager posts them to the application's loop.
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
#include "sources/common/TwainTriplets.h"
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

struct SourceEnvironment {
  // The bundle's "Versions/A" folder: zvscan.plist and Resources/Info.plist are in it.
  std::string contentsFolder;
  // Where default transfer files go (PrivateFolder.h); may fail with a message.
  std::function<std::optional<std::string>(std::string*)> privateFolder;
  std::shared_ptr<const ImageDecoder> decoder;
  std::unique_ptr<SetupUi> setupUi;
};

class VirtualSource {
 public:
  explicit VirtualSource(SourceEnvironment environment);
  ~VirtualSource();
  VirtualSource(const VirtualSource&) = delete;
  VirtualSource& operator=(const VirtualSource&) = delete;

  TW_UINT16 entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

  int state() const { return state_; }
  std::string settingsPath() const { return env_.contentsFolder + "/zvscan.plist"; }
  std::string infoPlistPath() const { return env_.contentsFolder + "/Resources/Info.plist"; }

  using Result = fb::sourcekit::TwainResult;

  // How the feeder waits out "StripDelayMs" before each strip (tests count instead of sleep).
  using Pause = std::function<void(std::chrono::milliseconds)>;
  void setPause(Pause pause) { pause_ = std::move(pause); }

 private:
  class Host;
  // The shared triplet table calls the handlers below.
  template <class>
  friend class fb::sourcekit::TripletTable;

  // Session (VirtualSource.cpp)
  Result identityGet(pTW_IDENTITY origin, void* data);
  Result openDs(pTW_IDENTITY origin, void* data);
  Result closeDs(pTW_IDENTITY origin, void* data);
  Result entryPointSet(pTW_IDENTITY origin, void* data);
  Result enableDs(pTW_IDENTITY origin, void* data);
  Result enableDsUiOnly(pTW_IDENTITY origin, void* data);
  Result disableDs(pTW_IDENTITY origin, void* data);
  Result processEvent(pTW_IDENTITY origin, void* data);
  Result xferGroupGet(pTW_IDENTITY origin, void* data);
  // Transfers (VirtualSourceTransfer.cpp)
  Result imageInfoGet(pTW_IDENTITY origin, void* data);
  Result setupMemXferGet(pTW_IDENTITY origin, void* data);
  Result imageMemXferGet(pTW_IDENTITY origin, void* data);
  Result imageFileXferGet(pTW_IDENTITY origin, void* data);
  Result pendingGet(pTW_IDENTITY origin, void* data);
  Result pendingEndXfer(pTW_IDENTITY origin, void* data);
  Result pendingReset(pTW_IDENTITY origin, void* data);
  Result setupFileXferGet(pTW_IDENTITY origin, void* data);
  Result setupFileXferGetDefault(pTW_IDENTITY origin, void* data);
  Result setupFileXferSet(pTW_IDENTITY origin, void* data);

  void notify(TW_UINT16 msg);
  // Loads the pages of a scan into the feeder and enters state 6; false when there are none.
  bool loadFeeder();
  void emptyFeeder();
  // Opens the current page if it is not open; false when it cannot be produced.
  bool openCurrentPage();
  StripPlan stripPlanFor(const PageGeometry& geometry, std::int64_t pageNumber) const;
  PageGeometry configuredGeometry() const;
  std::optional<std::string> defaultFileName(std::string* error) const;
  void finishSetup(SetupOutcome outcome);

  SourceEnvironment env_;
  std::unique_ptr<Host> host_;
  int state_ = 3;
  TW_UINT16 condition_ = TWCC_SUCCESS;
  TW_IDENTITY appIdentity_{};
  TW_IDENTITY ownIdentity_{};
  TW_ENTRYPOINT entryPoint_{};
  FeederSettings settings_;
  bool setupShowing_ = false;
  Pause pause_ = [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); };

  // The feeder during a scan: pages left, the page being transferred.
  std::unique_ptr<PageFeed> feed_;
  std::size_t pageIndex_ = 0;
  std::size_t pending_ = 0;
  std::unique_ptr<Page> page_;
  bool pageBroken_ = false;
  std::optional<StripSequencer> strips_;
  bool transferEnded_ = false;

  // The file transfer's target; empty until set or first asked for.
  std::string fileName_;
  PageFileFormat fileFormat_ = PageFileFormat::Bmp;
};

}  // namespace fb::virtualfeeder
