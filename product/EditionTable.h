#pragma once
// The one table of everything that differs between the editions, looked up by edition code.
// A code outside 0-7 gets the "other" row: edition 1's names, identity, menu keys and makers,
// with format 0 as default and without the PNG entry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum EditionCode : std::int32_t {
  COMPANYNAME_GENERIC = 0,
  COMPANYNAME_ZELVORA = 1,
  COMPANYNAME_TESSALINE = 2,
  COMPANYNAME_NUVRETH = 3,
  COMPANYNAME_QIMO = 4,
  COMPANYNAME_TOVANEX_RKHARVEST = 5,
  COMPANYNAME_TOVANEX_RKMOBILEHARVEST = 6,
  COMPANYNAME_TOVANEX_POCKETSHEETHARVEST = 7,
};

// Which identity field of a data source the maker filter searches.
enum class MakerField { ProductFamily, Manufacturer };

struct EditionInfo {
  // The code of the row: 0-7, or -1 for the "other" row.
  std::int32_t code = -1;
  std::string_view constantName;

  // Names and About texts.
  std::string_view windowTitle;
  std::string_view aboutName;
  // printf format with one %d for the current year.
  std::string_view copyrightFormat;

  // Localisation keys of the application-menu items.
  std::string aboutKey;
  std::string hideKey;
  std::string quitKey;

  // The application's TWAIN identity.
  std::string_view twainManufacturer;
  std::string_view twainProductFamily;
  std::string_view twainProductName;
  std::string_view twainVersion;

  // Accepted data sources: a source is listed when `makerField` contains one of the words.
  MakerField makerField = MakerField::Manufacturer;
  std::vector<std::string_view> acceptedMakers;

  // Two-digit catalogue indexes, comma-separated; none means every language is offered.
  std::optional<std::string_view> supportedLanguage;

  // Output-format code when no profile file exists.
  std::int32_t defaultFileFormat = 0;
  // Entry 7 (PNG) of the format list stays.
  bool keepsPngFormat = false;
  // The toolbar item "FeederBench_FileFormat" and the first two File-menu items are removed.
  bool removesSaveItems = false;
  // The "Save" tooltip of the save toggle and the "Save" title of File > Save are applied.
  bool setsSaveTexts = true;
  // Images of the save toggle, up and pressed, under Contents/Resources.
  std::string_view saveToggleImage;
  std::string_view saveToggleImagePressed;
  // Camera make/model and PDF producer are rewritten in saved files.
  bool rewritesMetadata = false;
  // Multi-page TIFF output is merged by mergeTiffImageEx (else mergeTiffImage).
  bool mergesTiffEx = false;
  // The creation of the TWAIN session is logged ("gTWAINHandler COMPANYNAME_TESSALINE").
  bool logsSessionCreation = false;
};

// The edition in force, stored by the application object's construction.
extern std::int32_t gEditionCode;

// The row of `code`; the "other" row for codes outside 0-7.
const EditionInfo& editionInfo(std::int64_t code);
// The row of gEditionCode.
const EditionInfo& currentEdition();

// The About copyright line: the edition's format filled with `year`.
std::string copyrightLine(const EditionInfo& edition, int year);

// The maker filter: whether `fieldText` contains one of the edition's accepted words
// (case-sensitive substring).
bool acceptsMaker(const EditionInfo& edition, std::string_view fieldText);
