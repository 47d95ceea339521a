// The property-list reader against arbitrary bytes (XML or binary): it gives a dictionary or
// nothing, and a dictionary it gives survives being written out and read again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto dict = fb::plist::parseDictionary(std::string(reinterpret_cast<const char*>(data), size));
  if (!dict) return 0;
  auto again = fb::plist::parseDictionary(fb::plist::toXml(*dict));
  if (!again) __builtin_trap();
  return 0;
}
