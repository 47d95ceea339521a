/*
 * Creates the source on demand and forwards each call to it, both under one lock, so two threads
 * cannot create it twice.
 */
#include "sources/common/PluginEntry.h"

#include "sources/common/BinaryFolder.h"

namespace fb::sourcekit {

TW_UINT16 PluginEntry::call(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                            TW_MEMREF data) {
  std::lock_guard lock(mutex_);
  if (!source_) source_ = factory_(folderOfBinaryHolding(anchor_));
  return source_->entry(origin, dg, dat, msg, data);
}

}  // namespace fb::sourcekit
