/*
 * Sends each TWAIN triplet through mEntry and records in flags how far the session has got.
 * Triplets for the manager go out with a null destination, while CallDS addresses mSourceIdentity,
 * the record that GetIdentity fills and OpenDS opens. A session runs manager, identity, open,
 * enable, and is undone in reverse. Where a method checks first, it checks the manager alone; the
 * order of the source steps is the caller's to keep.
 */
#include "twain/TWAINHandler.h"

#include <algorithm>
#include <cstring>

TWAINHandler* gTWAINHandler = nullptr;

void CopyPascalString(char* destination, const char* source, std::size_t capacity) {
  if (capacity == 0) return;
  // Read as unsigned, so a length above 127 does not turn negative. A 40-character string going
  // into a 34-byte field gives min(40, 33) = 33: the length byte says 33 and 34 bytes are written
  // in all.
  std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(source[0]), capacity - 1);
  destination[0] = static_cast<char>(static_cast<unsigned char>(length));
  std::memcpy(destination + 1, source + 1, length);
}

TWAINHandler::TWAINHandler(const char* manufacturer, const char* productFamily,
                           const char* productName, const char* versionInfo, DSMENTRYPROC entry)
    : mEntry(entry) {
  mAppIdentity.Id = 1;
  mAppIdentity.Version.MajorNum = 1;
  mAppIdentity.Version.MinorNum = 0;
  mAppIdentity.Version.Language = TWLG_ENGLISH_USA;
  mAppIdentity.Version.Country = TWCY_USA;
  CopyPascalString(mAppIdentity.Version.Info, versionInfo);
  mAppIdentity.ProtocolMajor = TWON_PROTOCOLMAJOR;
  mAppIdentity.ProtocolMinor = TWON_PROTOCOLMINOR;
  mAppIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
  CopyPascalString(mAppIdentity.Manufacturer, manufacturer);
  CopyPascalString(mAppIdentity.ProductFamily, productFamily);
  CopyPascalString(mAppIdentity.ProductName, productName);
}

TWAINHandler::~TWAINHandler() {
  // Each step looks at its own flag, so a session that stopped half-way is undone from where it
  // stands. A refused disable does not hold up the two closes.
  if (mSourceEnabled) {
    TW_USERINTERFACE ui{};
    DisableDS(&ui);
  }
  if (mSourceOpen) CloseDS();
  if (mManagerOpen) CloseDSM();
}

TW_INT16 TWAINHandler::OpenDSM() {
  mManagerOpen = true;
  return static_cast<TW_INT16>(
      mEntry(&mAppIdentity, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr));
}

TW_INT16 TWAINHandler::CloseDSM() {
  if (!mManagerOpen) return -1;
  mEntry(&mAppIdentity, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
  // With the flag down, a later ensureManager opens the manager anew. The source flags fall with
  // it, but mSourceCloses does not count this as a close.
  mManagerOpen = false;
  mSourceOpen = false;
  mSourceEnabled = false;
  return 0;
}

bool TWAINHandler::ensureManager() {
  return mManagerOpen || OpenDSM() == TWRC_SUCCESS;
}

TW_INT16 TWAINHandler::RegisterCallback(TWAINCALLBACKPROC callback, TW_MEMREF refCon) {
  if (!ensureManager()) return -1;
  TW_CALLBACK record{};
  record.CallBackProc = reinterpret_cast<TW_MEMREF>(callback);
  record.RefCon = refCon;
  record.Message = 0;
  return static_cast<TW_INT16>(
      mEntry(&mAppIdentity, nullptr, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &record));
}

TW_INT16 TWAINHandler::GetIdentity(TW_UINT16 msg, pTW_IDENTITY identity) {
  if (!ensureManager()) return -1;
  TW_UINT16 rc = mEntry(&mAppIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, msg, identity);
  // Any other answer leaves the current source alone, so a MSG_GETNEXT walk that reaches the end
  // of the list keeps the last source reported.
  if (rc == TWRC_SUCCESS) std::memcpy(&mSourceIdentity, identity, sizeof(TW_IDENTITY));
  mSourceChosen = true;
  return static_cast<TW_INT16>(rc);
}

TW_INT16 TWAINHandler::OpenDS() {
  if (!ensureManager()) return -1;
  TW_UINT16 rc =
      mEntry(&mAppIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &mSourceIdentity);
  if (rc == TWRC_SUCCESS) mSourceOpen = true;
  return static_cast<TW_INT16>(rc);
}

TW_INT16 TWAINHandler::CloseDS() {
  TW_UINT16 rc =
      mEntry(&mAppIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &mSourceIdentity);
  mSourceOpen = false;
  mSourceEnabled = false;
  ++mSourceCloses;
  return static_cast<TW_INT16>(rc);
}

TW_INT16 TWAINHandler::CallDS(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return static_cast<TW_INT16>(mEntry(&mAppIdentity, &mSourceIdentity, dg, dat, msg, data));
}

TW_INT16 TWAINHandler::EnableDS(TW_USERINTERFACE* ui) {
  TW_INT16 rc = CallDS(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, ui);
  if (rc == TWRC_SUCCESS) mSourceEnabled = true;
  return rc;
}

TW_INT16 TWAINHandler::EnableDSUIOnly(TW_USERINTERFACE* ui) {
  TW_INT16 rc = CallDS(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, ui);
  // The same flag as EnableDS sets, so DisableDS and the destructor treat both ways of enabling
  // alike.
  if (rc == TWRC_SUCCESS) mSourceEnabled = true;
  return rc;
}

TW_INT16 TWAINHandler::DisableDS(TW_USERINTERFACE* ui) {
  TW_INT16 rc = CallDS(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, ui);
  // After a refusal the flag stays set, and the destructor tries once more.
  if (rc == TWRC_SUCCESS) mSourceEnabled = false;
  return rc;
}
