/*
 * Builds a catalogue of the data sources installed on disk and ties it to the source chosen in a
 * list. SearchAllDS walks the sources folder, reads the property list inside each bundle and
 * replaces catalogue.dsDatas; getTwiainDSInfo then looks the chosen row's product name up there,
 * so it finds a match only after such a search. The remaining functions pack a TWAIN identity into
 * a flat record and read its names back, and each reader must match the way its field was stored.
 */
#include "twain/DataSourceCatalogue.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/AppDelegate.h"
#include "log/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/twain/PascalString.h"

namespace {

std::string lowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// A zero-terminated copy of a Pascal string into a 256-byte field.
void convertInto(char (&field)[256], const char* pascal, std::size_t capacity) {
  std::memset(field, 0, sizeof field);
  std::string text = fb::twain::fromPascal(pascal, capacity);
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

// The Pascal string copied unconverted, length byte first.
void copyInto(char (&field)[256], const char* pascal, std::size_t capacity) {
  std::memset(field, 0, sizeof field);
  // The bytes after the Pascal text come along too, so a reader has to go by the length byte.
  std::memcpy(field, pascal, std::min(capacity, sizeof field));
}

std::string zeroTerminated(const char (&field)[256]) {
  return std::string(field, strnlen(field, sizeof field));
}

std::optional<std::string> stringValue(const fb::plist::Dictionary& d, const char* key) {
  return fb::plist::stringFor(d, key);
}

}  // namespace

TWAIN_INFO makeTwainInfo(const TW_IDENTITY& identity) {
  TWAIN_INFO info;
  std::memset(&info, 0, sizeof info);
  info.Reserved = 0;
  info.MajorNum = identity.Version.MajorNum;
  info.MinorNum = identity.Version.MinorNum;
  info.Language = identity.Version.Language;
  info.Country = identity.Version.Country;
  info.ProtocolMajor = identity.ProtocolMajor;
  info.ProtocolMinor = identity.ProtocolMinor;
  // Only the low 16 bits fit the record: 0x40000003 is stored as 0x0003.
  info.SupportedGroups = static_cast<TW_UINT16>(identity.SupportedGroups & 0xFFFFu);
  copyInto(info.Info, identity.Version.Info, sizeof identity.Version.Info);
  copyInto(info.Manufacturer, identity.Manufacturer, sizeof identity.Manufacturer);
  convertInto(info.ProductFamily, identity.ProductFamily, sizeof identity.ProductFamily);
  convertInto(info.ProductName, identity.ProductName, sizeof identity.ProductName);
  return info;
}

std::string productNameOf(const TWAIN_INFO& info) {
  return zeroTerminated(info.ProductName);
}

std::string manufacturerOf(const TWAIN_INFO& info) {
  // This field still starts with its length byte, unlike the two product fields, so it is decoded
  // here, within the size of the original string.
  return fb::twain::fromPascal(info.Manufacturer, sizeof(TW_STR32));
}

std::string productFamilyOf(const TWAIN_INFO& info) {
  return zeroTerminated(info.ProductFamily);
}

CatalogueScan scanSourcesFolder(const std::string& sourcesFolder) {
  namespace fs = std::filesystem;
  CatalogueScan scan;
  std::error_code ec;
  fs::directory_iterator it(sourcesFolder, ec);
  // A missing or unreadable folder gives an empty scan, not an error.
  if (ec) return scan;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    // The case of the extension is ignored, so "X.DS" is accepted.
    if (lowerAscii(it->path().extension().string()) != ".ds") continue;
    std::string infoPath = sourcesFolder + "/" + name + "/" + kDsInfoPlistPath;
    std::optional<fb::plist::Dictionary> info = fb::plist::readDictionaryFile(infoPath);
    if (!info) continue;
    std::optional<std::string> product = stringValue(*info, "ProductName");
    std::optional<std::string> maker = stringValue(*info, "Manufacturer");
    // Overwritten on every pass, even by an absent value, so the last bundle visited decides;
    // directory order is unspecified.
    scan.lastProductName = product;
    scan.lastManufacturer = maker;
    scan.dsDatas.emplace_back(name, sourcesFolder + "/" + name, maker, product);
  }
  return scan;
}

std::optional<std::int32_t> findCatalogueEntry(const std::vector<DsData>& dsDatas,
                                               std::string_view productName) {
  for (std::size_t i = 0; i < dsDatas.size(); ++i) {
    // The match is exact, and the first of several equal names wins: for A, B, B a search for B
    // gives 1.
    if (dsDatas[i].ProductName && *dsDatas[i].ProductName == productName) {
      return static_cast<std::int32_t>(i);
    }
  }
  return std::nullopt;
}

void AppDelegate::SearchAllDS() {
  fblog::entry("SearchAllDS");
  CatalogueScan scan = scanSourcesFolder(paths().sourcesFolder);
  catalogue.dsDatas = std::move(scan.dsDatas);
  // When the last bundle names no product, the current one stays.
  if (scan.lastProductName) catalogue.currentProductName = *scan.lastProductName;
  if (scan.lastManufacturer) catalogue.currentManufacturer = *scan.lastManufacturer;
  for (const DsData& d : catalogue.dsDatas) fblog::textValue("DS Path", d.dsPath);
  fblog::exit("SearchAllDS");
}

void AppDelegate::getTwiainDSInfo() {
  fblog::entry("getTwiainDSInfo");
  // Only a chosen row names a source; any other value leaves both fields as they are.
  if (catalogue.mSourceDSSelect >= 0 &&
      static_cast<std::size_t>(catalogue.mSourceDSSelect) < catalogue.dsArray.size()) {
    std::string wanted = productNameOf(catalogue.dsArray[catalogue.mSourceDSSelect]);
    // The row number indexes dsArray, not dsDatas, so the name links the two lists; without a
    // match both fields keep their values.
    if (std::optional<std::int32_t> i = findCatalogueEntry(catalogue.dsDatas, wanted)) {
      catalogue.currentProductName = catalogue.dsDatas[*i].ProductName;
      catalogue.currentDSIndex = *i;
      fblog::textValue("currentProductName", wanted);
      fblog::intValue("currentDSIndex", catalogue.currentDSIndex);
    }
  }
  fblog::exit("getTwiainDSInfo");
}
