#include "product/EditionTable.h"

#include <cstdio>

// Until another code is stored, currentEdition returns the row of edition 0.
std::int32_t gEditionCode = 0;

namespace {

constexpr std::string_view kFamily = "LeafKeeper";
constexpr std::string_view kVersion = "1.00";
constexpr std::string_view kFloppy = "Floppy.png";
constexpr std::string_view kFloppyDown = "Floppy_PushDown.png";
constexpr std::string_view kCollapse = "CollapsePagesPanel.png";
constexpr std::string_view kCollapseDown = "CollapsePagesPanel_PushDown.png";

// Fills the fields every edition sets; the others keep their EditionInfo defaults until buildTable
// changes them. The string_view fields only point at the text passed in, so the arguments must be
// string literals or otherwise outlive the table.
EditionInfo row(std::int32_t code, std::string_view constant, std::string_view title,
                std::string_view about, std::string_view copyright, std::string_view keyWord,
                std::string_view manufacturer, std::string_view product, MakerField field,
                std::vector<std::string_view> makers) {
  EditionInfo e;
  e.code = code;
  e.constantName = constant;
  e.windowTitle = title;
  e.aboutName = about;
  e.copyrightFormat = copyright;
  // The menu keys are joined into owned strings: key word "ZFB" gives "AboutZFB", "HideZFB" and
  // "QuitZFB".
  e.aboutKey = "About" + std::string(keyWord);
  e.hideKey = "Hide" + std::string(keyWord);
  e.quitKey = "Quit" + std::string(keyWord);
  e.twainManufacturer = manufacturer;
  e.twainProductFamily = kFamily;
  e.twainProductName = product;
  e.twainVersion = kVersion;
  e.makerField = field;
  e.acceptedMakers = std::move(makers);
  e.saveToggleImage = kFloppy;
  e.saveToggleImagePressed = kFloppyDown;
  return e;
}

// Position matters here: editionInfo finds a row by code + 1 and does not look at its `code`
// field, so a new row must go at the matching place and the range check there must grow with it.
std::vector<EditionInfo> buildTable() {
  using M = MakerField;
  std::vector<EditionInfo> t;
  // The "other" row first (index 0), then codes 0 to 7.
  t.push_back(row(-1, "", "Zelvora Feeder Bench", "ZElvora Feeder Bench",
                  "Copyright \u00a9 %d Zelvora. All rights reserved.", "ZFB", "Zelvora",
                  "Zelvora Feeder Bench", M::Manufacturer, {"Zelvora"}));
  // The one row whose maker words are searched in the product family instead of the manufacturer.
  t.push_back(row(0, "COMPANYNAME_GENERIC", "Feeder Bench", "Feeder Bench",
                  "Copyright \u00a9 %d. All rights reserved.", "FB", "Company", "Feeder Bench",
                  M::ProductFamily, {"LeafKeeper", "Zelvora"}));
  t.push_back(row(1, "COMPANYNAME_ZELVORA", "Zelvora Feeder Bench", "ZElvora Feeder Bench",
                  "Copyright \u00a9 %d Zelvora. All rights reserved.", "ZFB", "Zelvora",
                  "Zelvora Feeder Bench", M::Manufacturer, {"Zelvora"}));
  t.push_back(row(2, "COMPANYNAME_TESSALINE", "Tessaline Scan Utility", "Tessaline Scan Utility",
                  "Copyright \u00a9 %d Tessaline. All rights reserved.", "Tessaline", "Zelvora",
                  "Tessaline Scan Utility", M::Manufacturer, {"Tessaline", "Nuvreth", "Zelvora"}));
  t.push_back(row(3, "COMPANYNAME_NUVRETH", "Nuvreth PageHarbor", "Nuvreth PageHarbor",
                  "Copyright \u00a9 %d Nuvreth. All rights reserved.", "Nuvreth", "Zelvora",
                  "Zelvora Feeder Bench", M::Manufacturer, {"Nuvreth", "Zelvora"}));
  t.push_back(row(4, "COMPANYNAME_QIMO", "Qimo PageHarbor", "Qimo PageHarbor",
                  "Copyright \u00a9 %d Qimo. All rights reserved.", "Qimo", "Qimo",
                  "Qimo Feeder Bench", M::Manufacturer, {"Qimo", "Zelvora"}));
  t.push_back(row(5, "COMPANYNAME_TOVANEX_RKHARVEST", "RK Harvest", "RK Harvest",
                  "Copyright \u00a9 %d Tovanex. All rights reserved.", "TovanexRKHarvest",
                  "Tovanex", "RK Harvest", M::Manufacturer, {"Tovanex", "Zelvora"}));
  t.push_back(row(6, "COMPANYNAME_TOVANEX_RKMOBILEHARVEST", "RKmobileHarvest", "RKmobileHarvest",
                  "Copyright \u00a9 %d Tovanex. All rights reserved.", "TovanexRKmobileHarvest",
                  "Tovanex", "RKmobileHarvest", M::Manufacturer, {"Tovanex", "Zelvora"}));
  t.push_back(row(7, "COMPANYNAME_TOVANEX_POCKETSHEETHARVEST", "Pocket Sheet HARVEST",
                  "Pocket Sheet HARVEST", "Copyright \u00a9 %d Tovanex. All rights reserved.",
                  "TovanexPocketSheetHARVEST", "Tovanex", "Pocket Sheet HARVEST", M::Manufacturer,
                  {"Tovanex", "Zelvora"}));

  // The reference points into the vector, so it may be taken only after the last push_back, which
  // could move the rows. Index 1 + 2 is edition 2, as the "other" row takes index 0.
  EditionInfo& tessaline = t[1 + 2];
  tessaline.supportedLanguage = "00,01,02,04,05,06,07,08,11,12,25";
  tessaline.logsSessionCreation = true;
  // Editions 2, 3 and 4 and the "other" row keep format 0.
  for (int code : {0, 1, 5, 6, 7}) t[1 + code].defaultFileFormat = 1;
  for (int code : {5, 6, 7}) t[1 + code].keepsPngFormat = true;
  for (int code : {2, 3}) {
    EditionInfo& e = t[1 + code];
    e.removesSaveItems = true;
    e.setsSaveTexts = false;
    // Replaces the floppy images that row() gave every edition.
    e.saveToggleImage = kCollapse;
    e.saveToggleImagePressed = kCollapseDown;
    e.rewritesMetadata = true;
    e.mergesTiffEx = true;
  }
  return t;
}

const std::vector<EditionInfo>& table() {
  // Built once, on the first call, and never changed afterwards, so references to its rows stay
  // valid until the program's static objects are destroyed.
  static const std::vector<EditionInfo> t = buildTable();
  return t;
}

}  // namespace

const EditionInfo& editionInfo(std::int64_t code) {
  // The check runs on the full 64-bit value before the cast, so a large code cannot wrap round to
  // a real row. Codes -1 and 8 give index 0; code 3 gives index 4.
  if (code < 0 || code > 7) return table()[0];
  return table()[static_cast<std::size_t>(code) + 1];
}

const EditionInfo& currentEdition() {
  return editionInfo(gEditionCode);
}

std::string copyrightLine(const EditionInfo& edition, int year) {
  // The formats are our own constants with exactly one %d.
  std::string format(edition.copyrightFormat);
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format.c_str(), year);
  return buffer;
}

// The caller passes the text of the field that the row's `makerField` names; this function does
// not check which one it got. An empty text matches none of the table's words, whereas an empty
// word in a row would match every source.
bool acceptsMaker(const EditionInfo& edition, std::string_view fieldText) {
  for (std::string_view word : edition.acceptedMakers) {
    if (fieldText.find(word) != std::string_view::npos) return true;
  }
  return false;
}
