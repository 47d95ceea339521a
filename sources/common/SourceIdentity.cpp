/*
 * Prepares a source's TWAIN identity in two steps: names from an information property list are
 * laid over the given defaults, then a record is filled from such names and fixed version,
 * protocol and group values.
 */
#include "sources/common/SourceIdentity.h"

#include <cstring>

#include "platform/foundation/PropertyList.h"
#include "platform/twain/PascalString.h"

namespace fb::sourcekit {

IdentityNames identityNamesFrom(const std::string& infoPlistPath, IdentityNames names,
                                FamilyFromInfo family) {
  auto info = fb::plist::readDictionaryFile(infoPlistPath);
  if (!info) return names;
  auto take = [&](const char* key, std::string& field) {
    // An empty text counts like a missing key, so the default name stays.
    if (auto s = fb::plist::stringFor(*info, key); s && !s->empty()) field = *s;
  };
  take("Manufacturer", names.manufacturer);
  if (family == FamilyFromInfo::Read) take("ProductFamily", names.productFamily);
  take("ProductName", names.productName);
  return names;
}

void fillIdentity(TW_IDENTITY& id, const IdentityNames& names) {
  // The manager assigns the Id, so it is saved across the memset, which would otherwise reset it
  // to 0.
  const TW_UINT32 keptId = id.Id;
  std::memset(&id, 0, sizeof id);
  id.Id = keptId;
  id.Version.MajorNum = 1;
  id.Version.MinorNum = 0;
  id.Version.Language = TWLG_ENGLISH_USA;
  id.Version.Country = TWCY_USA;
  fb::twain::toPascal(id.Version.Info, sizeof id.Version.Info, kVersionInfo);
  id.ProtocolMajor = TWON_PROTOCOLMAJOR;
  id.ProtocolMinor = TWON_PROTOCOLMINOR;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  fb::twain::toPascal(id.Manufacturer, sizeof id.Manufacturer, names.manufacturer);
  fb::twain::toPascal(id.ProductFamily, sizeof id.ProductFamily, names.productFamily);
  fb::twain::toPascal(id.ProductName, sizeof id.ProductName, names.productName);
}

}  // namespace fb::sourcekit
