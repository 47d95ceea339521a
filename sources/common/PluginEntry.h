#pragma once
// The one symbol a data source's plugin exports, DS_Entry, for a source built on DataSource.h:
//
//   std::unique_ptr<fb::sourcekit::DataSource> makeMySource(const std::string& contentsFolder);
//   FB_DATA_SOURCE_ENTRY(makeMySource)
//
// The source is made at the first call, from the folder that holds the plugin's binary
// ("…/NAME.ds/Versions/A", wherever the bundle was copied), and lives as long as the plugin is
// loaded. Calls are serialised: the manager may call from any thread, the source handles one at
// a time (a call may come back into DS_Entry from a notice, hence a recursive lock).
// The plugin links with sources/common/DsEntry.map so that nothing else is exported.

#include <memory>
#include <mutex>
#include <string>

#include "platform/twain/TwainTypes.h"
#include "sources/common/DataSource.h"

namespace fb::sourcekit {

using SourceFactory = std::unique_ptr<DataSource> (*)(const std::string& contentsFolder);

class PluginEntry {
 public:
  // `anchor`: an address inside the plugin (its DS_Entry).
  PluginEntry(SourceFactory factory, const void* anchor) : factory_(factory), anchor_(anchor) {}
  TW_UINT16 call(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

 private:
  SourceFactory factory_;
  const void* anchor_;
  std::recursive_mutex mutex_;
  std::unique_ptr<DataSource> source_;
};

}  // namespace fb::sourcekit

#define FB_DATA_SOURCE_ENTRY(factory)                                                              \
  extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(                            \
      pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {           \
    static ::fb::sourcekit::PluginEntry entry(&factory, reinterpret_cast<const void*>(&DS_Entry)); \
    return entry.call(origin, dg, dat, msg, data);                                                 \
  }
