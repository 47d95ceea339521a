#pragma once
// The two lists that describe the usable scanners: the catalogue of data-source bundles on disk
// (DsData, read from each bundle's Info.plist) and the entries of the source list (TWAIN_INFO,
// built from the identities the Data Source Manager reports). The pure parts are here; the
// AppDelegate methods SearchAllDS and getTwiainDSInfo apply them to its fields.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/twain/TwainTypes.h"

// One installed data-source bundle.
class DsData {
 public:
  DsData() = default;
  DsData(std::string dsName, std::string dsPath, std::optional<std::string> Manufacturer,
         std::optional<std::string> ProductName)
      : dsName(std::move(dsName)),
        dsPath(std::move(dsPath)),
        Manufacturer(std::move(Manufacturer)),
        ProductName(std::move(ProductName)) {}

  // The bundle's folder name as listed in the sources folder.
  std::string dsName;
  // sources folder + "/" + folder name.
  std::string dsPath;
  // Values of the description file; absent keys have no value.
  std::optional<std::string> Manufacturer;
  std::optional<std::string> ProductName;

  friend bool operator==(const DsData&, const DsData&) = default;
};

// One entry of the source list, stored whole by value.
struct TWAIN_INFO {
  TW_UINT16 Reserved;  // always 0
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  TW_UINT16 ProtocolMajor;
  TW_UINT16 ProtocolMinor;
  TW_UINT16 SupportedGroups;  // the low 16 bits
  char Info[256];             // the 34-byte Pascal string as it came, length byte first
  char Manufacturer[256];     // likewise unconverted
  char ProductFamily[256];    // converted to a zero-terminated string
  char ProductName[256];      // converted to a zero-terminated string
};

// The boxed-value type encoding of the record.
inline constexpr const char* kTWAIN_INFOEncoding = "{TWAIN_INFO=SSSSSSSS[256c][256c][256c][256c]}";

// The description file inside a bundle.
inline constexpr const char* kDsInfoPlistPath = "Versions/A/Resources/Info.plist";

// The record of one reported identity; every byte after a copied or converted string is zero.
TWAIN_INFO makeTwainInfo(const TW_IDENTITY& identity);

// Field 12 and field 10 (converted) of a record.
std::string productNameOf(const TWAIN_INFO& info);
std::string manufacturerOf(const TWAIN_INFO& info);
std::string productFamilyOf(const TWAIN_INFO& info);

struct CatalogueScan {
  std::vector<DsData> dsDatas;
  // The ProductName and Manufacturer of the last bundle read (none when nothing was read).
  std::optional<std::optional<std::string>> lastProductName;
  std::optional<std::optional<std::string>> lastManufacturer;
};

// Lists the entries directly inside `sourcesFolder` in the order the system returns them and
// reads every one whose extension is "ds" in any letter case and whose description file reads
// as a dictionary. A missing or empty folder gives an empty catalogue.
CatalogueScan scanSourcesFolder(const std::string& sourcesFolder);

// The position of the first entry whose ProductName equals `productName`, if any.
std::optional<std::int32_t> findCatalogueEntry(const std::vector<DsData>& dsDatas,
                                               std::string_view productName);
