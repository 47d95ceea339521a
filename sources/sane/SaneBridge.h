#pragma once
// The SANE bridge as a TWAIN data source: TWAIN states 3 (loaded) to 7 (transferring) over one
// SANE device.
//
// - MSG_OPENDS reads the settings and touches no device: SANE is started (sane_init) and the
//   device of the settings, or the first one SANE lists, is found and opened by the first
//   sheet's start on the bridge's thread, or by the setup dialog's device list and choices.
//   Nothing the program asks in state 4 needs the device (identity, status and the shared
//   capability answers never touch SANE). MSG_CLOSEDS closes the device and ends SANE
//   (sane_exit), so that no thread of the library or a backend outlives the open source.
// - MSG_ENABLEDS returns at once, in state 5: starting SANE and opening the device when needed,
//   applying the settings, sane_start and the first page's parameters and first line run on the
//   bridge's thread (SheetStart.h), and the start announces itself when it ends: MSG_XFERREADY
//   with the page ready, or MSG_CLOSEDSREQ when it failed (SANE that cannot start, no device to
//   open, an empty feeder, a device fault, a device that does not answer within
//   "ReadTimeout"), whose message and condition code come at the program's next call (its
//   disable). Scan in the setup dialog starts the same way. MSG_DISABLEDS and the bridge's end
//   withdraw a start under way: sane_cancel, waited for letGoAfter at most, and nothing is
//   announced afterwards (MSG_RESET and MSG_CLOSEDS are refused while it runs, in state 5).
//   MSG_ENABLEDSUIONLY shows the setup dialog (BridgeUi).
// - Each page is described by DAT_IMAGEINFO from the device's parameters and delivered in
//   strips (DAT_IMAGEMEMXFER) or into a file (DAT_IMAGEFILEXFER). Where the source is a feeder,
//   the next sheet is started on the thread as soon as a page's last data was read, and
//   MSG_ENDXFER takes it on, waiting for it when it is still starting: Count 1 when it started,
//   0 when the feeder is empty (SANE_STATUS_NO_DOCS), the page limit is reached, the source is
//   a flatbed, or the device failed. MSG_RESET and MSG_DISABLEDS cancel (sane_cancel).
// - Device faults end the page or the batch with TWRC_FAILURE and a condition code read with
//   DAT_STATUS (DeviceProblem.h), a message on the console and, where there are windows, in
//   one; a page that ended early is delivered with the rows that arrived.
// The states and the triplets' checks are the shared state machine's (DataSource.h).
//
// Every call happens on the thread that calls entry() (the exported entry serialises them);
// SANE is called on the bridge's own thread (DeviceThread.h). The starts of sheets (with the
// discovery and open of the device) run there as jobs nobody waits for, watched so that a call
// the device does not answer within "ReadTimeout" ends them as a device fault. The setup
// dialog's device list and choices are jobs there too, polled by the dialog (SetupLookup.h) and
// given up after "ReadTimeout". Other calls wait for the thread a bounded time: "ReadTimeout"
// for an answer of the device (a file transfer's page, a page skipped with MSG_ENDXFER; a next
// sheet still starting is waited for as long as its watched calls take), letGoAfter for
// cancel, close and exit, for a start withdrawn while it finds or opens the device, and for a
// dialog's question dropped at its dismissal. A strip
// waits kStripWait at most and may come without rows while the device works.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/twain/TwainTypes.h"
#include "sources/common/DataSource.h"
#include "sources/sane/BridgeSettings.h"
#include "sources/sane/BridgeUi.h"
#include "sources/sane/DeviceOptions.h"
#include "sources/sane/DeviceReader.h"
#include "sources/sane/DeviceThread.h"
#include "sources/sane/PageScan.h"
#include "sources/sane/SaneBackend.h"
#include "sources/sane/SheetStart.h"

namespace fb::sanebridge {

inline constexpr const char* kDefaultFileName = "SaneBridgePage";
// The user's private folder for pages written by file transfer (userPrivateFolder()).
inline constexpr const char* kPrivateFolderName = "feederbench-sane";

struct BridgeEnvironment {
  // The bundle's "Versions/A" folder: zvscan.plist and Resources/ are in it.
  std::string contentsFolder;
  // Where default transfer files go (platform/foundation/SecureFolder.h); may fail with a
  // message.
  std::function<std::optional<std::string>(std::string*)> privateFolder;
  std::unique_ptr<SaneBackend> sane;
  Waiter* waiter = nullptr;  // systemWaiter() when null
  std::unique_ptr<BridgeUi> ui;
  PageLimits limits;
  // How long cancel, close and exit of the device are waited for before the bridge's thread is
  // left inside them (DeviceThread.h).
  std::chrono::milliseconds letGoAfter{3000};
};

// How long a memory strip waits for the device at most; a strip without rows then says so.
inline constexpr std::chrono::milliseconds kStripWait{100};

class SaneBridge final : public fb::sourcekit::DataSource {
 public:
  explicit SaneBridge(BridgeEnvironment environment);
  ~SaneBridge() override;

 private:
  class Host;

  // Session (SaneBridge.cpp)
  fb::sourcekit::IdentityNames identityNames() const override;
  Result open() override;
  void close() override;
  Result startBatch(fb::sourcekit::BatchStart from) override;
  bool showSetup() override;
  void dismissSetup(bool unfinished) override;

  // Transfers (SaneBridgeTransfer.cpp)
  Result describePage(fb::sourcekit::PageDescription& page) override;
  void memoryBuffers(TW_SETUPMEMXFER& buffers) override;
  PageAnswer strip(TW_IMAGEMEMXFER& xfer) override;
  PageAnswer filePage() override;
  Result writeFilePage();
  std::size_t pagesPending() const override { return page_ ? 1 : 0; }
  std::size_t nextPage() override;
  std::string defaultFileName(TW_UINT16 format) const override;
  bool takesFileFormat(TW_UINT16 format) const override;
  // The default file follows the format the program chose.
  TW_UINT16 defaultFileFormat() const override { return fileFormat(); }

  // The device (SaneBridgeDevice.cpp)
  std::optional<DeviceProblem> startSane();
  void endSane();
  std::optional<DeviceProblem> openDevice(const std::string& wanted);
  void closeDevice();
  // Whether another sheet should be asked for after `pagesDone` pages.
  bool batchGoesOn(std::int64_t pagesDone) const;
  // Cancels what the device is doing and leaves the batch.
  void endBatch() override;

  // Sheets started on the thread (SaneBridgeDevice.cpp)
  void launchSheet(bool firstSheet, std::shared_ptr<fb::sourcekit::BatchTicket> ticket);
  // The sheet being started, once it has ended; a device it opened is the bridge's now.
  StartedSheet takeSheet();
  // SANE started and a device opened by a start are the bridge's to end and close.
  void adopt(const StartedSheet& sheet);
  void beginPage(StartedSheet& sheet);
  // A page's last data was read: the next sheet starts while the program takes the page.
  void sheetAfterPage();
  // Withdraws a sheet being started: cancelled and waited for (letGoAfter at most).
  void stopSheet();
  void backgroundStartEnded(bool ready) override;
  void backgroundStartWithdrawn() override;
  void report(const DeviceProblem& problem);
  // report() once for the page in the device.
  void tell(const DeviceProblem& problem);

  BridgeEnvironment env_;
  Waiter& waiter_;
  ThreadedBackend* thread_ = nullptr;  // env_.sane
  std::unique_ptr<Host> host_;
  BridgeSettings settings_;

  bool saneStarted_ = false;
  SANE_Handle handle_ = nullptr;
  std::string deviceName_;

  // The batch: the sheet being started on the thread, the page in the device, and what the
  // device is set to.
  std::shared_ptr<SheetStart> starting_;
  std::unique_ptr<DeviceReader> reader_;
  std::unique_ptr<PageScan> page_;
  bool transferEnded_ = false;
  bool pageProblemTold_ = false;
  std::int64_t pagesDone_ = 0;
  SourceKind sourceKind_ = SourceKind::Flatbed;
  double xResolution_ = 0, yResolution_ = 0;
};

}  // namespace fb::sanebridge
