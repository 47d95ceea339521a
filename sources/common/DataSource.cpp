#include "sources/common/DataSource.h"

#include "sources/common/ManagerNotice.h"

namespace fb::sourcekit {

DataSource::DataSource(SourceBasics basics)
    : basics_(std::move(basics)), fileFormat_(basics_.fileFormat) {}

DataSource::~DataSource() {
  // Too late for the source's own hook: its ticket just never reaches this object again.
  if (ticket_) {
    std::lock_guard lock(ticket_->mutex_);
    ticket_->source_ = nullptr;
  }
}

TW_UINT16 DataSource::entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                            TW_MEMREF data) {
  settleStart();
  return TripletTable<DataSource>::dispatch(*this, state_, condition_, origin, dg, dat, msg, data);
}

DataSource::Result DataSource::identityGet(pTW_IDENTITY, void* data) {
  fillIdentity(*static_cast<TW_IDENTITY*>(data), identityNames());
  return ok();
}

DataSource::Result DataSource::openDs(pTW_IDENTITY origin, void* data) {
  Result opened = open();
  if (opened.rc != TWRC_SUCCESS) return opened;
  appIdentity_ = origin ? *origin : TW_IDENTITY{};
  ownIdentity_ = *static_cast<TW_IDENTITY*>(data);
  fileName_.clear();
  fileFormat_ = basics_.fileFormat;
  state_ = 4;
  return ok();
}

DataSource::Result DataSource::closeDs(pTW_IDENTITY, void*) {
  // Every window of a dialog goes now, finished or not: the plugin may be unloaded soon.
  const bool unfinished = setupShowing_;
  setupShowing_ = false;
  dismissSetup(unfinished);
  close();
  entryPoint_ = TW_ENTRYPOINT{};
  state_ = 3;
  return ok();
}

DataSource::Result DataSource::entryPointSet(pTW_IDENTITY, void* data) {
  entryPoint_ = *static_cast<TW_ENTRYPOINT*>(data);
  return ok();
}

DataSource::Result DataSource::enableDs(pTW_IDENTITY, void*) {
  // The program always asks for no dialog; with ShowUI set the source scans at once all the same.
  Result started = startBatch(BatchStart::Enable);
  if (started.rc != TWRC_SUCCESS) {
    withdrawBackgroundStart();
    return started;
  }
  batchStarted();
  return ok();
}

DataSource::Result DataSource::enableDsUiOnly(pTW_IDENTITY, void*) {
  state_ = 5;
  setupShowing_ = true;
  // The dialog may finish inside showSetup(); finishSetup() then moves the state on.
  if (!showSetup()) {
    setupShowing_ = false;
    state_ = 4;
    return failure(TWCC_OPERATIONERROR);
  }
  return ok();
}

void DataSource::finishSetup(SetupOutcome outcome) {
  if (!setupShowing_ || state_ != 5) return;
  setupShowing_ = false;
  switch (outcome) {
    case SetupOutcome::Ok:
      notify(MSG_CLOSEDSOK);
      break;
    case SetupOutcome::CloseRequest:
      notify(MSG_CLOSEDSREQ);
      break;
    case SetupOutcome::Transfer:
      // Without a batch the source stays enabled (state 5) for the disable that follows.
      if (startBatch(BatchStart::Setup).rc == TWRC_SUCCESS) {
        batchStarted();
      } else {
        withdrawBackgroundStart();
        notify(MSG_CLOSEDSREQ);
      }
      break;
  }
}

DataSource::Result DataSource::disableDs(pTW_IDENTITY, void*) {
  // Disabling is valid in state 5 only, where no batch is left to end. A start in the
  // background that has just announced its page has put the source in state 6.
  if (withdrawStart()) return failure(TWCC_SEQERROR);
  const bool unfinished = setupShowing_;
  setupShowing_ = false;
  dismissSetup(unfinished);
  state_ = 4;
  return ok();
}

// This platform's events never belong to the source.
DataSource::Result DataSource::processEvent(pTW_IDENTITY, void*) {
  return {TWRC_NOTDSEVENT, TWCC_SUCCESS};
}

DataSource::Result DataSource::xferGroupGet(pTW_IDENTITY, void* data) {
  *static_cast<TW_UINT32*>(data) = DG_IMAGE;
  return ok();
}

void DataSource::notify(TW_UINT16 msg) {
  notifyManager(entryPoint_, ownIdentity_, appIdentity_, msg, basics_.name);
}

}  // namespace fb::sourcekit
