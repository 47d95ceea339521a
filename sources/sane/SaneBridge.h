#pragma once
// The SANE bridge as a TWAIN data source: TWAIN states 3 (loaded) to 7 (transferring) over one
// SANE device.
//
// - MSG_OPENDS starts SANE (sane_init) and opens the device of the settings, or the first one
//   SANE lists; MSG_CLOSEDS closes it and ends SANE (sane_exit), so that no thread of the
//   library or a backend outlives the open source. Identity queries never touch SANE.
// - MSG_ENABLEDS applies the settings, starts the first page (sane_start) and announces
//   MSG_XFERREADY; MSG_ENABLEDSUIONLY shows the setup dialog (BridgeUi).
// - Each page is described by DAT_IMAGEINFO from the device's parameters and delivered in
//   strips (DAT_IMAGEMEMXFER) or into a file (DAT_IMAGEFILEXFER). After a page MSG_ENDXFER
//   starts the next one where the source is a feeder: Count 1 when it started, 0 when the
//   feeder is empty (SANE_STATUS_NO_DOCS), the page limit is reached, the source is a flatbed,
//   or the device failed. MSG_RESET and MSG_DISABLEDS cancel (sane_cancel).
// - Device faults end the page or the batch with TWRC_FAILURE and a condition code read with
//   DAT_STATUS (DeviceProblem.h), a message on the console and, where there are windows, in
//   one; a page that ended early is delivered with the rows that arrived.
// - A triplet the source does not know gets TWRC_FAILURE / TWCC_BADPROTOCOL; a known one out of
//   sequence TWCC_SEQERROR; a missing data record TWCC_BADVALUE.
//
// Every call happens on the thread that calls entry() (the exported entry serialises them);
// SANE is called on that thread too.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/twain/TwainTypes.h"
#include "sources/common/TwainTriplets.h"
#include "sources/sane/BridgeSettings.h"
#include "sources/sane/BridgeUi.h"
#include "sources/sane/DeviceOptions.h"
#include "sources/sane/DeviceReader.h"
#include "sources/sane/PageScan.h"
#include "sources/sane/SaneBackend.h"

namespace fb::sanebridge {

inline constexpr const char* kDefaultFileName = "SaneBridgePage";

struct BridgeEnvironment {
  // The bundle's "Versions/A" folder: zvscan.plist and Resources/ are in it.
  std::string contentsFolder;
  // Where default transfer files go (PrivateFolder.h); may fail with a message.
  std::function<std::optional<std::string>(std::string*)> privateFolder;
  std::unique_ptr<SaneBackend> sane;
  Waiter* waiter = nullptr;  // systemWaiter() when null
  std::unique_ptr<BridgeUi> ui;
  PageLimits limits;
};

class SaneBridge {
 public:
  explicit SaneBridge(BridgeEnvironment environment);
  ~SaneBridge();
  SaneBridge(const SaneBridge&) = delete;
  SaneBridge& operator=(const SaneBridge&) = delete;

  TW_UINT16 entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

  int state() const { return state_; }
  std::string settingsPath() const { return env_.contentsFolder + "/zvscan.plist"; }
  std::string infoPlistPath() const { return env_.contentsFolder + "/Resources/Info.plist"; }
  std::string resourcesFolder() const { return env_.contentsFolder + "/Resources"; }

  using Result = fb::sourcekit::TwainResult;

 private:
  class Host;
  // The shared triplet table calls the handlers below.
  template <class>
  friend class fb::sourcekit::TripletTable;

  // Session (SaneBridge.cpp)
  Result identityGet(pTW_IDENTITY origin, void* data);
  Result openDs(pTW_IDENTITY origin, void* data);
  Result closeDs(pTW_IDENTITY origin, void* data);
  Result entryPointSet(pTW_IDENTITY origin, void* data);
  Result enableDs(pTW_IDENTITY origin, void* data);
  Result enableDsUiOnly(pTW_IDENTITY origin, void* data);
  Result disableDs(pTW_IDENTITY origin, void* data);
  Result processEvent(pTW_IDENTITY origin, void* data);
  Result xferGroupGet(pTW_IDENTITY origin, void* data);
  void notify(TW_UINT16 msg);
  void finishSetup(SetupOutcome outcome);

  // Transfers (SaneBridgeTransfer.cpp)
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
  std::optional<std::string> defaultFileName(std::string* error) const;

  // The device (SaneBridgeDevice.cpp)
  std::optional<DeviceProblem> startSane();
  void endSane();
  std::optional<DeviceProblem> openDevice(const std::string& wanted);
  void closeDevice();
  // Applies the settings and starts the first page: state 6, or the problem.
  std::optional<DeviceProblem> startBatch();
  // Starts the next page of the batch: sane_start and its first frame's parameters.
  std::optional<DeviceProblem> startPage();
  // Whether another sheet should be asked for after a page.
  bool batchGoesOn() const;
  // Cancels what the device is doing and leaves the batch: state 5.
  void endBatch();
  void report(const DeviceProblem& problem);
  // report() once for the page in the device.
  void tell(const DeviceProblem& problem);
  Result failureFor(const DeviceProblem& problem) const;

  BridgeEnvironment env_;
  Waiter& waiter_;
  std::unique_ptr<Host> host_;
  int state_ = 3;
  TW_UINT16 condition_ = TWCC_SUCCESS;
  TW_IDENTITY appIdentity_{};
  TW_IDENTITY ownIdentity_{};
  TW_ENTRYPOINT entryPoint_{};
  BridgeSettings settings_;
  bool setupShowing_ = false;

  bool saneStarted_ = false;
  SANE_Handle handle_ = nullptr;
  std::string deviceName_;

  // The batch: the page in the device, and what the device is set to.
  std::unique_ptr<DeviceReader> reader_;
  std::unique_ptr<PageScan> page_;
  bool transferEnded_ = false;
  bool pageProblemTold_ = false;
  std::int64_t pagesDone_ = 0;
  SourceKind sourceKind_ = SourceKind::Flatbed;
  double xResolution_ = 0, yResolution_ = 0;

  // The file transfer's target; empty until set or first asked for.
  std::string fileName_;
  TW_UINT16 fileFormat_ = TWFF_TIFF;
};

}  // namespace fb::sanebridge
