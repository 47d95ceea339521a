// What the setup dialog lists for a device, and which entry it selects.

#include "sources/sane/SetupChoices.h"

#include <gtest/gtest.h>

using namespace fb::sanebridge;

namespace {

// The texts are loaded on the first call and shared by later ones. Language 0 supplies the
// spellings the expectations below rely on, such as "Greyscale" and "Colour".
const BridgeTexts& english() {
  static BridgeTexts texts(std::string(FB_TEST_SOURCE_TREE) + "/sources/sane/Resources", 0);
  return texts;
}

std::vector<std::string> labels(const ChoiceList& list) {
  std::vector<std::string> out;
  for (const Choice& c : list.items) out.push_back(c.label);
  return out;
}

}  // namespace

TEST(SetupChoices, DevicesByMakerAndNameTheChosenOneSelected) {
  std::vector<DeviceEntry> devices{{"test:0", "Noname", "frontend-tester", "virtual device"},
                                   {"airscan:e0:Office", "eSCL", "Office MFP", "ip"}};
  // The wanted device comes before the open one: test:0 is open at index 0, yet the wanted entry
  // at index 1 is selected. With nothing wanted the open one is selected, and an empty list has no
  // index to give, hence -1 further down.
  ChoiceList list = deviceChoices(devices, "airscan:e0:Office", "test:0");
  EXPECT_EQ(labels(list), (std::vector<std::string>{"Noname frontend-tester (test:0)",
                                                    "eSCL Office MFP (airscan:e0:Office)"}));
  EXPECT_EQ(list.selected, 1);
  EXPECT_EQ(deviceChoices(devices, "", "airscan:e0:Office").selected, 1) << "the open one";
  EXPECT_EQ(deviceChoices(devices, "gone:0", "").selected, 0) << "a missing one: the first";
  EXPECT_EQ(deviceChoices({}, "", "").selected, -1);
}

TEST(SetupChoices, SourcesByKindWithTheirNamesWhereTwoShareOne) {
  DeviceChoices d;
  d.sources = {"Flatbed", "Automatic Document Feeder(left aligned)",
               "Automatic Document Feeder(centrally aligned)", "ADF Duplex"};
  d.source = "Flatbed";
  ChoiceList list = sourceChoices(d, "ADF Duplex", english());
  // Both aligned feeders get the label "Document feeder", so each carries its device name in
  // brackets to tell them apart. Flatbed and ADF Duplex are alone in their kind and need none.
  EXPECT_EQ(labels(list),
            (std::vector<std::string>{"Flatbed",
                                      "Document feeder (Automatic Document Feeder(left aligned))",
                                      "Document feeder (Automatic Document Feeder(centrally "
                                      "aligned))",
                                      "Duplex feeder"}));
  EXPECT_EQ(list.selected, 3);
  // "Transparency" is not among the sources, so the selection falls back to d.source, Flatbed at
  // index 0.
  EXPECT_EQ(sourceChoices(d, "Transparency", english()).selected, 0) << "the device's own";
  EXPECT_TRUE(sourceChoices(DeviceChoices{}, "", english()).items.empty());
}

TEST(SetupChoices, ModesWithALineArtEntryForGreyAtOneBit) {
  // modes and depths are what the device offers, wantedMode and wantedDepth the request; labels
  // and entryDepths run in parallel, one per expected entry. With Gray, Color and depths 1, 8, 16
  // a third entry is added for 1 bit, so Gray at 1 selects index 2. Color at 16 still selects
  // index 1, whose entry carries 8. Without depths the entries carry none, and "lineart" finds
  // "Lineart" despite the capital.
  struct Case {
    const char* name;
    std::vector<std::string> modes;
    std::vector<std::int64_t> depths;
    std::string wantedMode;
    std::optional<std::int64_t> wantedDepth;
    std::vector<std::string> labels;
    std::vector<std::optional<std::int64_t>> entryDepths;
    int selected;
  } cases[] = {
      {"the test device: grey at 1 bit stands for line art",
       {"Gray", "Color"},
       {1, 8, 16},
       "Gray",
       1,
       {"Greyscale", "Colour", "Black and white"},
       {8, 8, 1},
       2},
      {"the test device in colour",
       {"Gray", "Color"},
       {1, 8, 16},
       "Color",
       16,
       {"Greyscale", "Colour", "Black and white"},
       {8, 8, 1},
       1},
      {"a device with its own line art",
       {"Lineart", "Gray", "Color"},
       {},
       "lineart",
       std::nullopt,
       {"Black and white", "Greyscale", "Colour"},
       {std::nullopt, std::nullopt, std::nullopt},
       0},
      {"unknown modes keep their names",
       {"Binary", "Halftone", "Grayscale"},
       {},
       "Halftone",
       std::nullopt,
       {"Black and white", "Halftone", "Greyscale"},
       {std::nullopt, std::nullopt, std::nullopt},
       1},
      {"no mode wanted: the device's",
       {"Gray", "Color"},
       {8},
       "",
       std::nullopt,
       {"Greyscale", "Colour"},
       {8, 8},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceChoices d;
    d.modes = c.modes;
    d.depths = c.depths;
    // The device's current mode is its first, which is why the case with an empty wanted mode
    // expects index 0.
    d.mode = c.modes.front();
    ChoiceList list = modeChoices(d, c.wantedMode, c.wantedDepth, english());
    EXPECT_EQ(labels(list), c.labels);
    std::vector<std::optional<std::int64_t>> depths;
    for (const Choice& ch : list.items) depths.push_back(ch.depth);
    EXPECT_EQ(depths, c.entryDepths);
    EXPECT_EQ(list.selected, c.selected);
  }
}

TEST(SetupChoices, ResolutionsPaperAndLanguages) {
  DeviceChoices d;
  d.resolutions = {75, 150, 300, 600};
  d.resolution = 150;
  // 280 is not offered: 300 is 20 away and 150 is 130 away, so index 2 is expected.
  ChoiceList r = resolutionChoices(d, 280);
  EXPECT_EQ(labels(r), (std::vector<std::string>{"75", "150", "300", "600"}));
  EXPECT_EQ(r.selected, 2);
  EXPECT_EQ(resolutionChoices(d, std::nullopt).selected, 1);

  ChoiceList p = paperChoices(PaperSize::Legal, english());
  EXPECT_EQ(labels(p), (std::vector<std::string>{"A4", "Letter", "Legal", "Largest area"}));
  EXPECT_EQ(p.items[3].value, "Max");
  EXPECT_EQ(p.selected, 2);
  EXPECT_EQ(paperChoices(std::nullopt, english()).selected, 0);

  ChoiceList l = languageChoices(5);
  // A failed size check ends the test here, because the next lines index items[5]. The 27 entries
  // have indexes 0 to 26, so 99 below matches none and the first is selected.
  ASSERT_EQ(l.items.size(), 27u);
  EXPECT_EQ(l.items[5].label, "Deutsch");
  EXPECT_EQ(l.items[5].value, "5");
  EXPECT_EQ(l.selected, 5);
  EXPECT_EQ(languageChoices(99).selected, 0);
}
