#include "sources/virtual/SourceIdentity.h"

#include <cstring>

#include "platform/foundation/PropertyList.h"
#include "sources/common/PascalString.h"

namespace fb::virtualfeeder {

IdentityNames identityNamesFrom(const std::string& infoPlistPath) {
  IdentityNames names;
  auto info = fb::plist::readDictionaryFile(infoPlistPath);
  if (!info) return names;
  if (auto s = fb::plist::stringFor(*info, "Manufacturer"); s && !s->empty())
    names.manufacturer = *s;
  if (auto s = fb::plist::stringFor(*info, "ProductName"); s && !s->empty()) names.productName = *s;
  return names;
}

void fillIdentity(TW_IDENTITY& id, const IdentityNames& names) {
  TW_UINT32 keptId = id.Id;
  std::memset(&id, 0, sizeof id);
  id.Id = keptId;
  id.Version.MajorNum = 1;
  id.Version.MinorNum = 0;
  id.Version.Language = TWLG_ENGLISH_USA;
  id.Version.Country = TWCY_USA;
  fb::sourcekit::setPascalString(id.Version.Info, sizeof id.Version.Info, kVersionInfo);
  id.ProtocolMajor = TWON_PROTOCOLMAJOR;
  id.ProtocolMinor = TWON_PROTOCOLMINOR;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  fb::sourcekit::setPascalString(id.Manufacturer, sizeof id.Manufacturer, names.manufacturer);
  fb::sourcekit::setPascalString(id.ProductFamily, sizeof id.ProductFamily, names.productFamily);
  fb::sourcekit::setPascalString(id.ProductName, sizeof id.ProductName, names.productName);
}

}  // namespace fb::virtualfeeder
