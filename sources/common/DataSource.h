#pragma once
// A TWAIN data source of ours: the states 3 (loaded) to 7 (transferring) and every triplet the
// triplet table answers (TwainTriplets.h), with the checks it makes before a handler runs. The
// base answers the session (identity, open, close, entry point, enable, setup, disable), the
// pending count, the file-transfer setup and the page descriptions, sends the manager its
// notices, and moves the states; a source derives from it and gives only its own handlers:
//
//   open, close          its device or settings at MSG_OPENDS (state 3 to 4) and MSG_CLOSEDS
//   startBatch           MSG_ENABLEDS, and Scan in the setup dialog: a batch with its first page
//                        ready; the base then enters state 6 and announces MSG_XFERREADY. Or
//                        the start goes on in the background (startInBackground()): the call
//                        returns at once in state 5 and the ticket ends the start later
//   describePage         DAT_IMAGEINFO of the page in state 6 or 7
//   memoryBuffers        DAT_SETUPMEMXFER
//   strip                DAT_IMAGEMEMXFER: the next strip of the page
//   filePage             DAT_IMAGEFILEXFER: the whole page into transferFile()
//   nextPage             MSG_ENDXFER: the page has left; how many pages are still pending
//                        (0 ends the batch: endBatch, state 5)
//   endBatch             MSG_RESET and the end of a batch: nothing of the batch is left
//   showSetup, dismissSetup   MSG_ENABLEDSUIONLY's dialog, which ends through finishSetup()
//
// Every call happens on the thread that calls entry(); the exported entry (PluginEntry.h)
// serialises its callers. The one exception is a start in the background: the source's thread
// ends it through its BatchTicket, which sends the notice at once; the state and the source's
// own batch move at the next call (backgroundStartEnded()), on the caller's thread, before the
// triplet's checks. Disabling withdraws a start under way (backgroundStartWithdrawn()), after
// which nothing is sent; a start that ended with its page ready just before has announced it,
// so the disable fails as it does in state 6.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/twain/TwainTypes.h"
#include "sources/common/BatchTicket.h"
#include "sources/common/DefaultTransferFile.h"
#include "sources/common/SetupOutcome.h"
#include "sources/common/SourceIdentity.h"
#include "sources/common/TwainTriplets.h"

namespace fb::sourcekit {

struct SourceBasics {
  // The source's name at the start of its console lines ("<name>: ...").
  std::string name;
  // The bundle's "Versions/A" folder: zvscan.plist and Resources/ are in it.
  std::string contentsFolder;
  // Where default transfer files go; may fail with a message.
  PrivateFolderLookup privateFolder;
  // The file transfer's format after every open (TWFF_...).
  TW_UINT16 fileFormat = TWFF_BMP;
};

// Where a batch is started from.
enum class BatchStart {
  Enable,  // MSG_ENABLEDS: a failure is the enable's answer
  Setup,   // Scan in the setup dialog: a failure closes the dialog with MSG_CLOSEDSREQ
};

// What the page of a batch looks like (DAT_IMAGEINFO; uncompressed, chunky).
struct PageDescription {
  double xResolution = 0, yResolution = 0;
  std::int64_t width = 0, height = 0;
  int pixelType = TWPT_GRAY;
  int samplesPerPixel = 1;
  int bitsPerSample = 8;
  int bitsPerPixel = 8;
};

class DataSource {
 public:
  using Result = TwainResult;

  // A strip's or a file transfer's answer, and whether the page's transfer has begun (state 7:
  // only MSG_ENDXFER leaves it).
  struct PageAnswer {
    Result result;
    bool transferring;
  };

  explicit DataSource(SourceBasics basics);
  virtual ~DataSource();
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  TW_UINT16 entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

  // The state as the next call finds it: a start in the background that ended with its page
  // ready has put the source in state 6.
  int state() const;
  const std::string& name() const { return basics_.name; }
  std::string settingsPath() const { return basics_.contentsFolder + "/zvscan.plist"; }
  std::string infoPlistPath() const { return basics_.contentsFolder + "/Resources/Info.plist"; }
  std::string resourcesFolder() const { return basics_.contentsFolder + "/Resources"; }

 protected:
  // --- the source's own handlers ---
  virtual IdentityNames identityNames() const = 0;
  virtual Result open() = 0;
  virtual void close() {}
  virtual Result startBatch(BatchStart from) = 0;
  virtual Result describePage(PageDescription& page) = 0;
  virtual void memoryBuffers(TW_SETUPMEMXFER& buffers) = 0;
  virtual PageAnswer strip(TW_IMAGEMEMXFER& strip) = 0;
  virtual PageAnswer filePage() = 0;
  // Pages still in the batch, the one in state 6 or 7 included.
  virtual std::size_t pagesPending() const = 0;
  virtual std::size_t nextPage() = 0;
  virtual void endBatch() = 0;
  // False when no dialog can be shown (the enable fails with TWCC_OPERATIONERROR). The dialog
  // may end inside, through finishSetup().
  virtual bool showSetup() = 0;
  // At MSG_DISABLEDS and MSG_CLOSEDS; `unfinished` when a dialog is still showing (no
  // finishSetup() follows).
  virtual void dismissSetup(bool /*unfinished*/) {}
  // The file name (no folder) of a page transferred in `format` when the program names none.
  virtual std::string defaultFileName(TW_UINT16 format) const = 0;
  virtual bool takesFileFormat(TW_UINT16 format) const = 0;
  // The format MSG_GETDEFAULT offers: the one every open starts with.
  virtual TW_UINT16 defaultFileFormat() const { return basics_.fileFormat; }
  // A start in the background has ended (its ticket said so): at the next call, before its
  // checks. `ready`: the first page is the source's to describe, in state 6; else the start
  // failed, MSG_CLOSEDSREQ is on its way and the source, still enabled, says why.
  virtual void backgroundStartEnded(bool /*ready*/) {}
  // The start under way was withdrawn (disabled, or the source goes): the source stops it;
  // whatever its ticket says later is dropped.
  virtual void backgroundStartWithdrawn() {}

  // --- for the handlers ---
  // Inside startBatch(): the start goes on in the background, startBatch() answers ok() and the
  // ticket ends the start, from any thread (BatchTicket.h).
  std::shared_ptr<BatchTicket> startInBackground();
  // For the source's destructor, while the source is whole: a start under way is withdrawn
  // (backgroundStartWithdrawn()); one that has ended is dropped untaken, its notice unanswered.
  void withdrawBackgroundStart();
  // The setup dialog has ended: MSG_CLOSEDSOK, MSG_CLOSEDSREQ or a batch with MSG_XFERREADY.
  void finishSetup(SetupOutcome outcome);
  void notify(TW_UINT16 msg);
  // The file the program named, else the default one (a console line when there is none).
  std::optional<std::string> transferFile();
  TW_UINT16 fileFormat() const { return fileFormat_; }
  // Whether a setup dialog is showing and has not finished.
  bool setupShowing() const { return setupShowing_; }
  const std::string& contentsFolder() const { return basics_.contentsFolder; }

 private:
  template <class>
  friend class TripletTable;
  friend class BatchTicket;

  Result identityGet(pTW_IDENTITY origin, void* data);
  Result openDs(pTW_IDENTITY origin, void* data);
  Result closeDs(pTW_IDENTITY origin, void* data);
  Result entryPointSet(pTW_IDENTITY origin, void* data);
  Result enableDs(pTW_IDENTITY origin, void* data);
  Result enableDsUiOnly(pTW_IDENTITY origin, void* data);
  Result disableDs(pTW_IDENTITY origin, void* data);
  Result processEvent(pTW_IDENTITY origin, void* data);
  Result xferGroupGet(pTW_IDENTITY origin, void* data);
  // DataSourceTransfer.cpp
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
  std::optional<std::string> defaultTransferPath(TW_UINT16 format) const;
  Result pageAnswer(PageAnswer answer);
  // DataSourceStart.cpp: the start in the background taken on at a call, and withdrawn; true
  // when it had ended with its page ready (state 6 now).
  void settleStart();
  bool withdrawStart();
  // A batch started: state 6 and MSG_XFERREADY, or state 5 while it starts in the background.
  void batchStarted();

  SourceBasics basics_;
  int state_ = 3;
  TW_UINT16 condition_ = TWCC_SUCCESS;
  TW_IDENTITY appIdentity_{};
  TW_IDENTITY ownIdentity_{};
  TW_ENTRYPOINT entryPoint_{};
  bool setupShowing_ = false;
  // The start in the background under way, or ended and not yet taken on.
  std::shared_ptr<BatchTicket> ticket_;

  // The file transfer's target; empty until set or first asked for.
  std::string fileName_;
  TW_UINT16 fileFormat_;
};

}  // namespace fb::sourcekit
