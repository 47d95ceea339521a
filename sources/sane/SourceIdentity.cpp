#include "sources/sane/SourceIdentity.h"

#include <cstring>

#include "platform/foundation/PropertyList.h"
#include "platform/twain/PascalString.h"

namespace fb::sanebridge {

IdentityNames identityNamesFrom(const std::string& infoPlistPath) {
  IdentityNames names;
  auto info = fb::plist::readDictionaryFile(infoPlistPath);
  if (!info) return names;
  if (auto s = fb::plist::stringFor(*info, "Manufacturer"); s && !s->empty())
    names.manufacturer = *s;
  if (auto s = fb::plist::stringFor(*info, "ProductFamily"); s && !s->empty())
    names.productFamily = *s;
  if (auto s = fb::plist::stringFor(*info, "ProductName"); s && !s->empty()) names.productName = *s;
  return names;
}

void fillIdentity(TW_IDENTITY& id, const IdentityNames& names) {
  const TW_UINT32 keptId = id.Id;
  std::memset(&id, 0, sizeof id);
  id.Id = keptId;
  id.Version.MajorNum = 1;
  id.Version.MinorNum = 0;
  id.Version.Language = TWLG_ENGLISH_USA;
  id.Version.Country = TWCY_USA;
  fb::twain::toPascal(id.Version.Info, kVersionInfo);
  id.ProtocolMajor = TWON_PROTOCOLMAJOR;
  id.ProtocolMinor = TWON_PROTOCOLMINOR;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  fb::twain::toPascal(id.Manufacturer, names.manufacturer);
  fb::twain::toPascal(id.ProductFamily, names.productFamily);
  fb::twain::toPascal(id.ProductName, names.productName);
}

}  // namespace fb::sanebridge
