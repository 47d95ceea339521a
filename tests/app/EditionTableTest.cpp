#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/About.h"
#include "product/EditionTable.h"

namespace {

// Cases are filled by position and six of the seven members are strings, so two swapped texts
// still compile and show up only as a failed comparison.
struct NameCase {
  int code;
  const char* windowTitle;
  const char* aboutName;
  const char* copyright2030;
  const char* aboutKey;
  const char* hideKey;
  const char* quitKey;
};

const NameCase kNames[] = {
    {0, "Feeder Bench", "Feeder Bench", "Copyright \u00a9 2030. All rights reserved.", "AboutFB",
     "HideFB", "QuitFB"},
    {1, "Zelvora Feeder Bench", "ZElvora Feeder Bench",
     "Copyright \u00a9 2030 Zelvora. All rights reserved.", "AboutZFB", "HideZFB", "QuitZFB"},
    {2, "Tessaline Scan Utility", "Tessaline Scan Utility",
     "Copyright \u00a9 2030 Tessaline. All rights reserved.", "AboutTessaline", "HideTessaline",
     "QuitTessaline"},
    {3, "Nuvreth PageHarbor", "Nuvreth PageHarbor",
     "Copyright \u00a9 2030 Nuvreth. All rights reserved.", "AboutNuvreth", "HideNuvreth",
     "QuitNuvreth"},
    {4, "Qimo PageHarbor", "Qimo PageHarbor", "Copyright \u00a9 2030 Qimo. All rights reserved.",
     "AboutQimo", "HideQimo", "QuitQimo"},
    {5, "RK Harvest", "RK Harvest", "Copyright \u00a9 2030 Tovanex. All rights reserved.",
     "AboutTovanexRKHarvest", "HideTovanexRKHarvest", "QuitTovanexRKHarvest"},
    {6, "RKmobileHarvest", "RKmobileHarvest", "Copyright \u00a9 2030 Tovanex. All rights reserved.",
     "AboutTovanexRKmobileHarvest", "HideTovanexRKmobileHarvest", "QuitTovanexRKmobileHarvest"},
    {7, "Pocket Sheet HARVEST", "Pocket Sheet HARVEST",
     "Copyright \u00a9 2030 Tovanex. All rights reserved.", "AboutTovanexPocketSheetHARVEST",
     "HideTovanexPocketSheetHARVEST", "QuitTovanexPocketSheetHARVEST"},
    // Codes outside 0-7 repeat edition 1 for names and menu keys.
    {8, "Zelvora Feeder Bench", "ZElvora Feeder Bench",
     "Copyright \u00a9 2030 Zelvora. All rights reserved.", "AboutZFB", "HideZFB", "QuitZFB"},
    {-1, "Zelvora Feeder Bench", "ZElvora Feeder Bench",
     "Copyright \u00a9 2030 Zelvora. All rights reserved.", "AboutZFB", "HideZFB", "QuitZFB"},
};

TEST(EditionTable, NamesAboutTextsAndMenuKeys) {
  for (const NameCase& c : kNames) {
    const EditionInfo& e = editionInfo(c.code);
    // The expectations do not stop the loop when they fail, so the trace is what tells which code
    // a failure belongs to.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(e.windowTitle, c.windowTitle);
    EXPECT_EQ(e.aboutName, c.aboutName);
    // The year is passed in rather than read from the clock, which keeps the expected line fixed
    // at 2030.
    EXPECT_EQ(copyrightLine(e, 2030), c.copyright2030);
    EXPECT_EQ(e.aboutKey, c.aboutKey);
    EXPECT_EQ(e.hideKey, c.hideKey);
    EXPECT_EQ(e.quitKey, c.quitKey);
  }
}

// The TWAIN product name is separate from the window title: edition 3 is titled "Nuvreth
// PageHarbor" but identifies itself as "Zelvora Feeder Bench" made by "Zelvora".
struct IdentityCase {
  int code;
  const char* manufacturer;
  const char* product;
  MakerField field;
  std::vector<std::string> makers;
};

TEST(EditionTable, TwainIdentityAndAcceptedMakers) {
  using M = MakerField;
  const IdentityCase cases[] = {
      {0, "Company", "Feeder Bench", M::ProductFamily, {"LeafKeeper", "Zelvora"}},
      {1, "Zelvora", "Zelvora Feeder Bench", M::Manufacturer, {"Zelvora"}},
      {2,
       "Zelvora",
       "Tessaline Scan Utility",
       M::Manufacturer,
       {"Tessaline", "Nuvreth", "Zelvora"}},
      {3, "Zelvora", "Zelvora Feeder Bench", M::Manufacturer, {"Nuvreth", "Zelvora"}},
      {4, "Qimo", "Qimo Feeder Bench", M::Manufacturer, {"Qimo", "Zelvora"}},
      {5, "Tovanex", "RK Harvest", M::Manufacturer, {"Tovanex", "Zelvora"}},
      {6, "Tovanex", "RKmobileHarvest", M::Manufacturer, {"Tovanex", "Zelvora"}},
      {7, "Tovanex", "Pocket Sheet HARVEST", M::Manufacturer, {"Tovanex", "Zelvora"}},
      {8, "Zelvora", "Zelvora Feeder Bench", M::Manufacturer, {"Zelvora"}},
  };
  for (const IdentityCase& c : cases) {
    const EditionInfo& e = editionInfo(c.code);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(e.twainManufacturer, c.manufacturer);
    // The same for every edition, so it is not a column of the cases.
    EXPECT_EQ(e.twainProductFamily, "LeafKeeper");
    EXPECT_EQ(e.twainProductName, c.product);
    EXPECT_EQ(e.twainVersion, "1.00");
    EXPECT_EQ(e.makerField, c.field);
    // Vector equality compares order as well as content, so rearranging an edition's makers fails
    // here even though the accepted set is unchanged.
    EXPECT_EQ(std::vector<std::string>(e.acceptedMakers.begin(), e.acceptedMakers.end()), c.makers);
  }
}

// Most members are bools filled by position, so a new switch has to be inserted at the same place
// in the struct and in every case.
struct SwitchCase {
  int code;
  int defaultFormat;
  bool keepsPng;
  bool removesSaveItems;
  bool setsSaveTexts;
  const char* toggleUp;
  const char* toggleDown;
  bool rewritesMetadata;
  bool mergesTiffEx;
  bool hasLanguageList;
  bool logsSession;
};

TEST(EditionTable, DefaultsAndFeatureSwitches) {
  // The save toggle has two image pairs, normal and pressed; in the cases below, editions 2 and 3
  // use the panel pair and the others the floppy pair.
  const char* F = "Floppy.png";
  const char* FD = "Floppy_PushDown.png";
  const char* C = "CollapsePagesPanel.png";
  const char* CD = "CollapsePagesPanel_PushDown.png";
  const SwitchCase cases[] = {
      {0, 1, false, false, true, F, FD, false, false, false, false},
      {1, 1, false, false, true, F, FD, false, false, false, false},
      {2, 0, false, true, false, C, CD, true, true, true, true},
      {3, 0, false, true, false, C, CD, true, true, false, false},
      {4, 0, false, false, true, F, FD, false, false, false, false},
      {5, 1, true, false, true, F, FD, false, false, false, false},
      {6, 1, true, false, true, F, FD, false, false, false, false},
      {7, 1, true, false, true, F, FD, false, false, false, false},
      // Outside 0-7: format 0 and no PNG entry, unlike edition 1.
      {8, 0, false, false, true, F, FD, false, false, false, false},
  };
  for (const SwitchCase& c : cases) {
    const EditionInfo& e = editionInfo(c.code);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(e.defaultFileFormat, c.defaultFormat);
    EXPECT_EQ(e.keepsPngFormat, c.keepsPng);
    EXPECT_EQ(e.removesSaveItems, c.removesSaveItems);
    EXPECT_EQ(e.setsSaveTexts, c.setsSaveTexts);
    EXPECT_EQ(e.saveToggleImage, c.toggleUp);
    EXPECT_EQ(e.saveToggleImagePressed, c.toggleDown);
    EXPECT_EQ(e.rewritesMetadata, c.rewritesMetadata);
    EXPECT_EQ(e.mergesTiffEx, c.mergesTiffEx);
    // Only the presence of the list is compared here; of these cases edition 2 alone has one, and
    // its content is checked after the loop.
    EXPECT_EQ(e.supportedLanguage.has_value(), c.hasLanguageList);
    EXPECT_EQ(e.logsSessionCreation, c.logsSession);
  }
  EXPECT_EQ(*editionInfo(2).supportedLanguage, "00,01,02,04,05,06,07,08,11,12,25");
}

TEST(EditionTable, ConstantNamesOfTheCodes) {
  const char* names[] = {"COMPANYNAME_GENERIC",
                         "COMPANYNAME_ZELVORA",
                         "COMPANYNAME_TESSALINE",
                         "COMPANYNAME_NUVRETH",
                         "COMPANYNAME_QIMO",
                         "COMPANYNAME_TOVANEX_RKHARVEST",
                         "COMPANYNAME_TOVANEX_RKMOBILEHARVEST",
                         "COMPANYNAME_TOVANEX_POCKETSHEETHARVEST"};
  // The array index is the edition code, so the names must stay in code order and the bound must
  // match their number.
  for (int code = 0; code < 8; ++code) {
    EXPECT_EQ(editionInfo(code).constantName, names[code]);
    EXPECT_EQ(editionInfo(code).code, code);
  }
  EXPECT_EQ(editionInfo(8).code, -1);
  // A code too wide for 32 bits must not be narrowed on the way in: the low 32 bits of 1LL << 40
  // are 0, which would select edition 0 and report 0 instead of -1.
  EXPECT_EQ(editionInfo(1LL << 40).code, -1);
}

// The text is handed over directly, so these cases cover the word search alone; which identity
// field supplies the text is the row's makerField, checked with the TWAIN identity.
struct MakerCase {
  int code;
  const char* fieldText;
  bool accepted;
};

TEST(EditionTable, MakerFilterIsACaseSensitiveSubstringSearch) {
  const MakerCase cases[] = {
      {2, "Nuvreth", true},   // edition 2 accepts Nuvreth sources ...
      {4, "Nuvreth", false},  // ... edition 4 does not
      {2, "Tessaline", true},
      {1, "Tessaline", false},
      {1, "Zelvora X-200", true},  // the word followed by a model suffix
      {3, "ACME Zelvora", true},   // the word anywhere
      {1, "zelvora", false},       // lower case is another word
      {1, "ZELVORA", false},
      {5, "Tovanex Japan", true},
      {7, "Qimo", false},
      {0, "LeafKeeper", true},  // edition 0 matches the product family's words
      {0, "Tovanex", false},
      {8, "Zelvora", true},
      {8, "Tessaline", false},
      {2, "", false},
  };
  for (const MakerCase& c : cases) {
    // Codes repeat across the cases, so the failure message adds the text to identify one. An
    // empty text contains none of the accepted words and is refused, even for edition 2 with its
    // three makers.
    EXPECT_EQ(acceptsMaker(editionInfo(c.code), c.fieldText), c.accepted)
        << c.code << " " << c.fieldText;
  }
}

// The minor version alone decides the form: 13 gives the panel and 14 the message box, whichever
// edition is running. An unread version counts as 0 and so falls to the panel.
struct AboutCase {
  int code;
  int minor;
  bool messageBox;
  const char* name;
};

TEST(AboutTexts, MessageBoxFromMinorVersion14ElseStandardPanel) {
  const AboutCase cases[] = {
      {1, 14, true, "ZElvora Feeder Bench"},  // the About name, not the window title
      {1, 13, false, "ZElvora Feeder Bench"},
      {3, 0, false, "Nuvreth PageHarbor"},  // version not read
      {2, 15, true, "Tessaline Scan Utility"},
      {0, 20, true, "Feeder Bench"},
  };
  for (const AboutCase& c : cases) {
    const EditionInfo& e = editionInfo(c.code);
    AboutContent a = aboutContent(e, "1.0.0", 2031, c.minor);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(a.useMessageBox, c.messageBox);
    // Only the members belonging to the chosen form are compared; nothing is asserted about the
    // other form's.
    if (c.messageBox) {
      // Name and version share one string, split by a line break, as in "Tessaline Scan
      // Utility\n1.0.0" for edition 2.
      EXPECT_EQ(a.message, std::string(c.name) + "\n1.0.0");
      EXPECT_EQ(a.informativeText, copyrightLine(e, 2031));
    } else {
      EXPECT_EQ(a.panel.applicationName, c.name);
      // The version text goes into applicationVersion, and version is expected to stay empty.
      EXPECT_EQ(a.panel.version, "");
      EXPECT_EQ(a.panel.applicationVersion, "1.0.0");
      EXPECT_EQ(a.panel.copyright, copyrightLine(e, 2031));
      EXPECT_EQ(a.panel.iconName, "ZFB");
      // The extra parentheses are needed because the preprocessor would otherwise split the
      // macro's arguments at the comma inside the braces.
      EXPECT_EQ(a.panel.iconSize, (fb::graphics::Size{128, 128}));
    }
  }
}

}  // namespace
