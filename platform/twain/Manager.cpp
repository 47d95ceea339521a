// The manager's own triplets (pDest null): opening and closing the manager, enumeration,
// opening and closing sources, the callback, the status. Source triplets and notifications are
// in ManagerRouting.cpp.

#include "platform/twain/Manager.h"

#include <cstring>

#include "platform/foundation/Console.h"
#include "platform/twain/PascalString.h"

namespace fb::dsm {

namespace {
// Source Ids follow the application's usual Id 1, in the order of the bundles.
constexpr TW_UINT32 kFirstSourceId = 2;
}  // namespace

// Nothing is loaded here: the folder is read when MSG_OPENDSM arrives. The entry point record is
// kept as a pointer and read again at each source opening, so it must be non-null and outlive the
// manager.
Manager::Manager(std::string sourcesFolder, RunLoop* loop, const TW_ENTRYPOINT* entryPoint)
    : sourcesFolder_(std::move(sourcesFolder)), loop_(loop), entryPoint_(entryPoint) {}

// A manager that is already closed makes this a no-op; otherwise open sources are brought down
// while their plugins are still loaded.
Manager::~Manager() {
  shutdown();
}

// Stores the reason for a later DAT_STATUS request and returns the code to hand back, so a refusal
// fits in one return statement.
TW_UINT16 Manager::fail(TW_UINT16 conditionCode) {
  conditionCode_ = conditionCode;
  return TWRC_FAILURE;
}

TW_UINT16 Manager::succeed() {
  conditionCode_ = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

// A null record is itself a failure and replaces the condition that was waiting, so the earlier
// reason is lost to the caller.
TW_UINT16 Manager::readStatus(TW_MEMREF data) {
  if (!data) return fail(TWCC_BADVALUE);
  auto* status = static_cast<TW_STATUS*>(data);
  status->ConditionCode = conditionCode_;
  status->Reserved = 0;
  // A condition is reported once.
  conditionCode_ = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

// The order of the tests matters. A notification carries the application's identity as its
// destination, so testing dest first would send it to sourceTriplet, which would look for a source
// with the application's Id.
TW_UINT16 Manager::entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                         TW_UINT16 msg, TW_MEMREF data) {
  if (!origin) {
    std::lock_guard lock(mutex_);
    return fail(TWCC_BADVALUE);
  }
  // Only sources send DAT_NULL: it carries their notifications to the application.
  if (dg == DG_CONTROL && dat == DAT_NULL) return notify(origin, msg);
  if (!dest) return managerTriplet(dg, dat, msg, data, origin);
  return sourceTriplet(dest, dg, dat, msg, data);
}

// The handlers called from here lock the mutex themselves, and it is not recursive, so this must
// be entered without it. A known dat with an unsupported msg breaks out of the switch and ends as
// TWCC_BADPROTOCOL, like an unknown dat.
TW_UINT16 Manager::managerTriplet(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data,
                                  pTW_IDENTITY origin) {
  if (dg != DG_CONTROL) {
    std::lock_guard lock(mutex_);
    return fail(TWCC_BADPROTOCOL);
  }
  switch (dat) {
    case DAT_PARENT:
      if (msg == MSG_OPENDSM) return openManager(origin);
      if (msg == MSG_CLOSEDSM) return closeManager();
      break;
    case DAT_STATUS:
      if (msg == MSG_GET) {
        // Readable in every state: it is how a caller learns why the manager refused.
        std::lock_guard lock(mutex_);
        return readStatus(data);
      }
      break;
    case DAT_ENTRYPOINT:
      if (msg == MSG_GET) {
        std::lock_guard lock(mutex_);
        if (!open_) return fail(TWCC_SEQERROR);
        if (!data) return fail(TWCC_BADVALUE);
        // The whole record is copied, 48 bytes, without looking at the Size field the caller may
        // have set; the caller's buffer must have room for all of it.
        std::memcpy(data, entryPoint_, sizeof(TW_ENTRYPOINT));
        return succeed();
      }
      break;
    case DAT_IDENTITY:
      switch (msg) {
        case MSG_GETFIRST:
        case MSG_GETNEXT:
        case MSG_GETDEFAULT:
          return identity(msg, static_cast<pTW_IDENTITY>(data));
        case MSG_OPENDS:
          return openSource(static_cast<pTW_IDENTITY>(data));
        case MSG_CLOSEDS:
          return closeSource(static_cast<pTW_IDENTITY>(data));
      }
      break;
    case DAT_CALLBACK:
      if (msg == MSG_REGISTER_CALLBACK) return registerCallback(static_cast<TW_CALLBACK*>(data));
      break;
  }
  std::lock_guard lock(mutex_);
  return fail(TWCC_BADPROTOCOL);
}

// The lock is released while the plugins load, because loading runs their code. The identity has
// to be stored first, since loadSources passes the address of app_ to every plugin. A folder
// without usable sources still opens the manager; MSG_GETFIRST then answers TWCC_NODS.
TW_UINT16 Manager::openManager(pTW_IDENTITY origin) {
  {
    std::lock_guard lock(mutex_);
    if (open_) return fail(TWCC_SEQERROR);
    app_ = *origin;
  }
  std::vector<std::unique_ptr<Source>> loaded = loadSources();
  std::lock_guard lock(mutex_);
  sources_ = std::move(loaded);
  cursor_.reset();
  callback_ = nullptr;
  open_ = true;
  return succeed();
}

// One bad bundle does not stop the others: it is named on the console and skipped. Ids are given
// out after a source has answered, so they have no gaps: with three bundles of which the second
// fails to load, the first gets Id 2 and the third Id 3.
std::vector<std::unique_ptr<Manager::Source>> Manager::loadSources() {
  BundleScan scan = scanSourcesFolder(sourcesFolder_);
  for (const std::string& problem : scan.problems) console(problem);

  std::vector<std::unique_ptr<Source>> sources;
  TW_UINT32 nextId = kFirstSourceId;
  for (SourceBundle& bundle : scan.bundles) {
    std::string error;
    std::unique_ptr<SourcePlugin> plugin = SourcePlugin::load(bundle.executablePath, error);
    if (!plugin) {
      console("Data source \"" + bundle.folderName + "\" skipped: " + error);
      continue;
    }
    auto source = std::make_unique<Source>();
    // The source fills our own record directly. If it refuses, both the record and the plugin go
    // out of scope at the continue, which unloads the library.
    TW_UINT16 rc = plugin->entry()(&app_, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source->identity);
    if (rc != TWRC_SUCCESS) {
      consolef("Data source \"%s\" skipped: its identity call returned %u",
               bundle.folderName.c_str(), static_cast<unsigned>(rc));
      continue;
    }
    // Overwrites whatever Id the source wrote. Lookups need Ids that are unique, and nonzero
    // because resolve takes 0 to mean that no Id was given.
    source->identity.Id = nextId++;
    source->bundle = std::move(bundle);
    source->plugin = std::move(plugin);
    sources.push_back(std::move(source));
  }
  return sources;
}

// Refuses as long as one source is in state 4 or higher. The list is moved out under the lock and
// destroyed after its release, so other threads already see a closed manager while the plugins
// unload.
TW_UINT16 Manager::closeManager() {
  std::vector<std::unique_ptr<Source>> unloading;
  {
    std::lock_guard lock(mutex_);
    if (!open_) return fail(TWCC_SEQERROR);
    for (const auto& source : sources_)
      if (source->state >= 4) return fail(TWCC_SEQERROR);
    unloading = std::move(sources_);
    sources_.clear();
    cursor_.reset();
    callback_ = nullptr;
    open_ = false;
    // Recorded here because conditionCode_ needs the lock, which is gone by the time the plugins
    // have been unloaded.
    succeed();
  }
  disposeSources(std::move(unloading));
  return TWRC_SUCCESS;
}

void Manager::disposeSources(std::vector<std::unique_ptr<Source>> sources) {
  // Unloading runs without the lock: a plugin's own teardown must not find us locked.
  sources.clear();
}

// The cursor is the index of the next source to report. With two sources, MSG_GETFIRST gives index
// 0 and sets it to 1, MSG_GETNEXT gives index 1 and sets it to 2, and the next MSG_GETNEXT finds
// the end. MSG_GETDEFAULT gives index 0 and leaves a running enumeration alone.
TW_UINT16 Manager::identity(TW_UINT16 msg, pTW_IDENTITY data) {
  std::lock_guard lock(mutex_);
  if (!open_) return fail(TWCC_SEQERROR);
  if (!data) return fail(TWCC_BADVALUE);
  std::size_t index = 0;
  switch (msg) {
    case MSG_GETFIRST:
    case MSG_GETDEFAULT:
      if (sources_.empty()) return fail(TWCC_NODS);
      if (msg == MSG_GETFIRST) cursor_ = 1;
      break;
    case MSG_GETNEXT:
      if (!cursor_) return fail(TWCC_SEQERROR);
      // The end of the list is no failure, so the condition is cleared by hand. The cursor stays
      // put, and asking again gives the same answer.
      if (*cursor_ >= sources_.size()) {
        conditionCode_ = TWCC_SUCCESS;
        return TWRC_ENDOFLIST;
      }
      index = (*cursor_)++;
      break;
  }
  *data = sources_[index]->identity;
  return succeed();
}

Manager::Source* Manager::findById(TW_UINT32 id) {
  for (const auto& source : sources_)
    if (source->identity.Id == id) return source.get();
  return nullptr;
}

// A nonzero Id decides alone, even when a name is filled in as well. Names must match exactly; of
// two sources with the same name the first in bundle order wins. With neither Id nor name the
// result is the source that MSG_GETDEFAULT reports.
Manager::Source* Manager::resolve(const TW_IDENTITY& wanted) {
  if (wanted.Id != 0) return findById(wanted.Id);
  std::string name = twain::fromPascal(wanted.ProductName);
  if (name.empty()) return sources_.empty() ? nullptr : sources_.front().get();
  for (const auto& source : sources_)
    if (twain::fromPascal(source->identity.ProductName) == name) return source.get();
  return nullptr;
}

// Works in steps: check under the lock, call the source without it, then record the outcome under
// it again. During the MSG_OPENDS call the state is still 3, so a notification sent from inside
// that call is ignored.
TW_UINT16 Manager::openSource(pTW_IDENTITY data) {
  Source* source = nullptr;
  DSENTRYPROC entry = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!open_) return fail(TWCC_SEQERROR);
    if (!data) return fail(TWCC_BADVALUE);
    source = resolve(*data);
    if (!source) return fail(TWCC_NODS);
    if (source->state >= 4) return fail(TWCC_SEQERROR);
    entry = source->plugin->entry();
  }
  // The source may keep both pointers: they stay valid until the manager closes.
  TW_UINT16 rc = entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source->identity);
  {
    std::lock_guard lock(mutex_);
    if (rc != TWRC_SUCCESS) {
      // The caller gets the source's own return code, while a status request to the manager
      // reports TWCC_OPERATIONERROR. The state stays 3, so opening can be tried again.
      fail(TWCC_OPERATIONERROR);
      return rc;
    }
    source->state = 4;
    // The Id is the same after a close and reopen; this number is what tells the two openings
    // apart in deliver.
    source->session = nextSession_++;
    *data = source->identity;
  }
  // A source that cannot take the entry point still works; it just cannot notify.
  source->entryPoint = *entryPoint_;
  // The state is already 4, so a source that notifies as soon as it has the entry point is heard.
  entry(&app_, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &source->entryPoint);
  std::lock_guard lock(mutex_);
  return succeed();
}

// If the source refuses to close, its state stays 4 and the call can be repeated. After a
// successful close the plugin remains loaded, ready for another MSG_OPENDS, until the manager
// closes.
TW_UINT16 Manager::closeSource(pTW_IDENTITY data) {
  Source* source = nullptr;
  DSENTRYPROC entry = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!open_) return fail(TWCC_SEQERROR);
    if (!data) return fail(TWCC_BADVALUE);
    source = resolve(*data);
    if (!source) return fail(TWCC_NODS);
    // Only an open source that is not enabled may be closed.
    if (source->state != 4) return fail(TWCC_SEQERROR);
    entry = source->plugin->entry();
  }
  TW_UINT16 rc = entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source->identity);
  std::lock_guard lock(mutex_);
  if (rc != TWRC_SUCCESS) {
    fail(TWCC_OPERATIONERROR);
    return rc;
  }
  source->state = 3;
  return succeed();
}

// There is one callback for the whole manager, and sourceTriplet writes the same field, so the
// latest registration wins. RefCon and Message are not read.
TW_UINT16 Manager::registerCallback(const TW_CALLBACK* data) {
  std::lock_guard lock(mutex_);
  if (!open_) return fail(TWCC_SEQERROR);
  if (!data) return fail(TWCC_BADVALUE);
  // A null CallBackProc withdraws the callback.
  callback_ = reinterpret_cast<TWAINCALLBACKPROC>(data->CallBackProc);
  return succeed();
}

int Manager::twainState(TW_UINT32 sourceId) const {
  std::lock_guard lock(mutex_);
  if (!open_) return 2;
  for (const auto& source : sources_)
    if (source->identity.Id == sourceId && source->state >= 4) return source->state;
  return 3;
}

// Walks each source down from its recorded state: 6 or 7 gets reset, disable and close, 5 gets
// disable and close, 4 just close. The list is collected first because the calls into the sources
// must run without the lock.
void Manager::shutdown() {
  std::vector<std::pair<Source*, int>> openSources;
  {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    for (const auto& source : sources_)
      if (source->state >= 4) openSources.emplace_back(source.get(), source->state);
  }
  for (auto [source, state] : openSources) {
    DSENTRYPROC entry = source->plugin->entry();
    if (state >= 6) {
      TW_PENDINGXFERS pending{};
      entry(&app_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    }
    if (state >= 5) {
      TW_USERINTERFACE ui{};
      entry(&app_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }
    entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source->identity);
    std::lock_guard lock(mutex_);
    // Set whatever the source answered, since closeManager would otherwise refuse with
    // TWCC_SEQERROR and leave the plugins loaded.
    source->state = 3;
  }
  closeManager();
}

}  // namespace fb::dsm
