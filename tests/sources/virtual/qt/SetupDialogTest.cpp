// The virtual feeder's setup as a real dialog: the texts of its own language tables, the choices
// written into its settings file (every other key kept), and how each way out of the dialog
// ends the setup.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "frontends/desktop/QtTestApplication.h"
#include "platform/foundation/LanguageFolder.h"
#include "sources/virtual/VirtualSource.h"
#include "sources/virtual/qt/QtSetupUi.h"
#include "support/TempDir.h"
#include "support/TwainDriver.h"

using namespace fb::virtualfeeder;

namespace {

// Called for its effect while the file's globals are initialized, because widgets need an
// application object before a test creates them.
const bool kQtApplication = fbtest::useQtApplication(true);

const std::string kResources = std::string(FB_TEST_SOURCE_TREE) + "/sources/virtual/Resources";

// Expected texts are read from the same shipped tables as the dialog's, so rewording a translation
// does not break these tests.
std::string tableText(const std::string& folder, const char* key) {
  return fb::lookupText(fb::LanguageFolder::load(kResources + "/" + folder), key);
}

// Stands in for the source: it hands out settings the test can fill in first and records the
// changes and outcomes the dialog reports. Changes are accepted but not applied to feeder, so each
// test looks at written for the result.
class RecordingHost final : public SetupHost {
 public:
  FeederSettings feeder;
  std::vector<fb::plist::Dictionary> written;
  std::vector<SetupOutcome> finished;
  const FeederSettings& settings() const override { return feeder; }
  std::string resourcesFolder() const override { return kResources; }
  bool updateSettings(const fb::plist::Dictionary& changes) override {
    written.push_back(changes);
    return true;
  }
  void finish(SetupOutcome outcome) override { finished.push_back(outcome); }
};

template <typename T>
T* child(QWidget* dialog, const char* name) {
  // The search matches the widget's type as well as its object name, so renaming a widget or
  // changing its class in the dialog fails here with the name in the message.
  T* w = dialog->findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

std::string title(QWidget* w) {
  return w->windowTitle().toStdString();
}

}  // namespace

TEST(SetupDialog, ShowsTheSettingsInTheFeedersLanguage) {
  RecordingHost host;
  // The host's settings must be filled in before show, which builds the dialog from them.
  host.feeder.language = 5;  // Deutsch
  host.feeder.pageCount = 9;
  host.feeder.pixelType = PixelType::Gray;
  QtSetupUi ui;
  ASSERT_TRUE(ui.show(host));
  SetupDialog* d = ui.dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(title(d), tableText("de.lproj", "VFTitle"));
  EXPECT_EQ(child<QPushButton>(d, "ok")->text().toStdString(), tableText("de.lproj", "VFOK"));
  EXPECT_EQ(child<QPushButton>(d, "scan")->text().toStdString(), tableText("de.lproj", "VFScan"));
  // The pixel type is compared by its translated text, which covers both the choice and its label.
  EXPECT_EQ(child<QComboBox>(d, "pixelType")->currentText().toStdString(),
            tableText("de.lproj", "VFGray"));
  EXPECT_EQ(child<QSpinBox>(d, "pageCount")->value(), 9);
  EXPECT_EQ(child<QComboBox>(d, "language")->currentText().toStdString(), "Deutsch");
  EXPECT_TRUE(host.finished.empty());
  ui.dismiss();
  // The dialog may go away later, once events have run, so the test waits instead of checking at
  // once.
  EXPECT_TRUE(fbtest::waitUntil([&] { return ui.dialog() == nullptr; }));
  EXPECT_TRUE(host.finished.empty()) << "a dismissed dialog finishes nothing";
}

// OK and Scan save the form before they finish; Cancel, the window's close button and Escape save
// nothing and all three end as a close request.
TEST(SetupDialog, EveryWayOutEndsTheSetupOnce) {
  struct Case {
    const char* name;
    std::function<void(SetupDialog*)> leave;
    SetupOutcome outcome;
    bool writes;
  } cases[] = {
      {"OK", [](SetupDialog* d) { QTest::mouseClick(child<QPushButton>(d, "ok"), Qt::LeftButton); },
       SetupOutcome::Ok, true},
      {"Scan",
       [](SetupDialog* d) { QTest::mouseClick(child<QPushButton>(d, "scan"), Qt::LeftButton); },
       SetupOutcome::Transfer, true},
      {"Cancel",
       [](SetupDialog* d) { QTest::mouseClick(child<QPushButton>(d, "cancel"), Qt::LeftButton); },
       SetupOutcome::CloseRequest, false},
      {"close button", [](SetupDialog* d) { d->close(); }, SetupOutcome::CloseRequest, false},
      {"Escape", [](SetupDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
       SetupOutcome::CloseRequest, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    QtSetupUi ui;
    ASSERT_TRUE(ui.show(host));
    SetupDialog* d = ui.dialog();
    // Changes a value first, so the ways out that must not write have something to discard.
    child<QSpinBox>(d, "pageCount")->setValue(5);
    c.leave(d);
    EXPECT_TRUE(fbtest::waitUntil([&] { return ui.dialog() == nullptr; })) << "dialog closed";
    // Comparing the whole list proves that finish came exactly once, even though closing the
    // window follows a button click.
    EXPECT_EQ(host.finished, std::vector<SetupOutcome>{c.outcome});
    // For OK and Scan this also guards the access to the first entry below.
    ASSERT_EQ(host.written.size(), c.writes ? 1u : 0u);
    if (c.writes) {
      EXPECT_EQ(host.written[0].at("PageCount"), fb::plist::Value(std::int64_t{5}));
    }
  }
}

TEST(SetupDialog, WritesWhatTheUserChose) {
  RecordingHost host;
  QtSetupUi ui;
  ASSERT_TRUE(ui.show(host));
  SetupDialog* d = ui.dialog();
  auto* resolution = child<QComboBox>(d, "resolution");
  // The resolution is set before the paper, and the size computed below must use this value and
  // not the default of 300.
  resolution->setCurrentText("150");
  child<QComboBox>(d, "pixelType")->setCurrentIndex(0);
  child<QComboBox>(d, "paper")->setCurrentIndex(static_cast<int>(Paper::Letter));
  // The pixel size follows the paper and the resolution, and is not editable then.
  EXPECT_EQ(child<QSpinBox>(d, "width")->value(), 1275);
  EXPECT_EQ(child<QSpinBox>(d, "height")->value(), 1650);
  EXPECT_FALSE(child<QSpinBox>(d, "width")->isEnabled());
  // The folder field can be edited only while the folder choice is selected; generated pages are
  // the choice at the start.
  EXPECT_FALSE(child<QLineEdit>(d, "folder")->isEnabled());
  child<QRadioButton>(d, "useFolder")->setChecked(true);
  EXPECT_TRUE(child<QLineEdit>(d, "folder")->isEnabled());
  child<QLineEdit>(d, "folder")->setText("/srv/scans");
  QTest::mouseClick(child<QPushButton>(d, "ok"), Qt::LeftButton);

  ASSERT_EQ(host.written.size(), 1u);
  using fb::plist::Value;
  // The whole dictionary is compared, so an extra or missing key fails. PageCount 3 and Language 0
  // are defaults the test did not touch, and the page size is written even though a folder was
  // chosen. Resolutions are written as real numbers, the rest of the numbers as integers.
  EXPECT_EQ(host.written[0], (fb::plist::Dictionary{{"XResolution", Value(150.0)},
                                                    {"YResolution", Value(150.0)},
                                                    {"PixelType", Value(std::int64_t{0})},
                                                    {"ImageWidth", Value(std::int64_t{1275})},
                                                    {"ImageLength", Value(std::int64_t{1650})},
                                                    {"PageCount", Value(std::int64_t{3})},
                                                    {"ImageFolder", Value("/srv/scans")},
                                                    {"Language", Value(std::int64_t{0})}}));
}

TEST(SetupDialog, ACustomSizeAndAnUntypableResolutionAreHandled) {
  RecordingHost host;
  // At the default resolution 640 by 480 pixels fits no listed paper, so the dialog must open on
  // Custom with the size fields enabled.
  host.feeder.imageWidth = 640;
  host.feeder.imageLength = 480;
  QtSetupUi ui;
  ASSERT_TRUE(ui.show(host));
  SetupDialog* d = ui.dialog();
  EXPECT_EQ(child<QComboBox>(d, "paper")->currentIndex(), static_cast<int>(Paper::Custom));
  EXPECT_TRUE(child<QSpinBox>(d, "width")->isEnabled());
  EXPECT_EQ(child<QSpinBox>(d, "width")->value(), 640);
  // Text the validator would not let a user type: the shown resolution stays the setting.
  child<QComboBox>(d, "resolution")->setEditText("0");
  // The text "0" is not a usable resolution, so the form falls back to the 300 it was opened with
  // rather than passing on zero.
  EXPECT_EQ(d->form().resolution, 300);
  // Changes one side of the custom size; the width of 640 must come through unchanged beside the
  // new height of 500.
  child<QSpinBox>(d, "height")->setValue(500);
  QTest::mouseClick(child<QPushButton>(d, "ok"), Qt::LeftButton);
  ASSERT_EQ(host.written.size(), 1u);
  EXPECT_EQ(host.written[0].at("ImageWidth"), fb::plist::Value(std::int64_t{640}));
  EXPECT_EQ(host.written[0].at("ImageLength"), fb::plist::Value(std::int64_t{500}));
  // The fallback is also what gets saved, not just what the form reports.
  EXPECT_EQ(host.written[0].at("XResolution"), fb::plist::Value(300.0));
}

TEST(SetupDialog, ChoosingItsLanguageSwitchesItsTextsAtOnce) {
  struct Case {
    int index;
    const char* folder;
  } cases[] = {{11, "ru.lproj"}, {4, "ko.lproj"}, {0, "en.lproj"}};
  RecordingHost host;
  QtSetupUi ui;
  ASSERT_TRUE(ui.show(host));
  SetupDialog* d = ui.dialog();
  auto* language = child<QComboBox>(d, "language");
  // Three switches in one open dialog, ending in English, show that the texts can change
  // repeatedly and also return to the starting language.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // As a user picks it from the list.
    language->setCurrentIndex(c.index);
    // Qt sends activated for a user's choice but not for setCurrentIndex, so the test has to send
    // it itself.
    emit language->activated(c.index);
    // Title, button and radio button are checked, since each kind of widget has its own text to
    // replace.
    EXPECT_EQ(title(d), tableText(c.folder, "VFTitle"));
    EXPECT_EQ(child<QPushButton>(d, "cancel")->text().toStdString(),
              tableText(c.folder, "VFCancel"));
    EXPECT_EQ(child<QRadioButton>(d, "generated")->text().toStdString(),
              tableText(c.folder, "VFGenerated"));
  }
  // The loop left the dialog in English, so this is a real change to Russian before OK.
  language->setCurrentIndex(11);
  emit language->activated(11);
  QTest::mouseClick(child<QPushButton>(d, "ok"), Qt::LeftButton);
  // One entry after four language choices: switching the texts saves nothing, and the language is
  // written together with the rest on OK.
  ASSERT_EQ(host.written.size(), 1u);
  EXPECT_EQ(host.written[0].at("Language"), fb::plist::Value(std::int64_t{11}));
}

namespace {
// The program's side of the source in this process.
struct InProcess final : fbtest::TwainDriver {
  explicit InProcess(VirtualSource& source) : source(source) {}
  TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) override {
    return source.entry(&app, dg, dat, msg, data);
  }
  VirtualSource& source;
};
}  // namespace

// The dialog in the real source: MSG_ENABLEDSUIONLY opens it, OK writes into zvscan.plist with
// every other key kept and the source announces MSG_CLOSEDSOK.
TEST(SetupDialog, InTheSourceOkKeepsEveryOtherKeyAndClosesTheSetup) {
  fbtest::TempDir dir;
  // The source owns the dialog object from the next statement on; the plain pointer is kept to
  // reach the open dialog.
  auto* ui = new QtSetupUi;
  VirtualSource source(SourceEnvironment{
      dir.str(), [&](std::string*) { return std::optional<std::string>(dir.str()); }, nullptr,
      std::unique_ptr<SetupUi>(ui)});
  // FailPage, Custom and Other are keys the dialog does not write, there to show that saving
  // merges into the file instead of replacing it.
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      source.settingsPath(),
      {{"Default", fb::plist::Dictionary{{"FailPage", 2}, {"Language", 11}, {"Custom", "x"}}},
       {"Other", 1}}));
  // The tables must be in the source's folder before the setup is enabled, as the dialog takes its
  // texts from there.
  std::filesystem::create_directories(dir.str() + "/Resources");
  std::filesystem::copy(kResources, dir.str() + "/Resources",
                        std::filesystem::copy_options::recursive);

  InProcess program(source);
  ASSERT_EQ(program.open(), TWRC_SUCCESS);
  ASSERT_EQ(program.enableUiOnly(), TWRC_SUCCESS);
  ASSERT_NE(ui->dialog(), nullptr);
  // Language 11 in the file reaches the dialog through the source, so the title is Russian.
  EXPECT_EQ(title(ui->dialog()), tableText("ru.lproj", "VFTitle"));
  EXPECT_TRUE(program.notified().empty()) << "nothing is announced while the dialog is open";
  child<QSpinBox>(ui->dialog(), "pageCount")->setValue(6);
  QTest::mouseClick(child<QPushButton>(ui->dialog(), "ok"), Qt::LeftButton);

  // The click is handled before mouseClick returns, so the message can be checked without waiting.
  EXPECT_EQ(program.notified(), std::vector<TW_UINT16>{MSG_CLOSEDSOK});
  auto file = fb::plist::readDictionaryFile(source.settingsPath());
  ASSERT_TRUE(file);
  EXPECT_EQ(fb::plist::integerFor(*file, "Other"), 1);
  const fb::plist::Dictionary* defaults = fb::plist::dictionaryFor(*file, "Default");
  ASSERT_NE(defaults, nullptr);
  // The changed page count is saved, while FailPage and Custom inside "Default" and Other beside
  // it keep their values.
  EXPECT_EQ(fb::plist::integerFor(*defaults, "PageCount"), 6);
  EXPECT_EQ(fb::plist::integerFor(*defaults, "FailPage"), 2);
  EXPECT_EQ(fb::plist::integerFor(*defaults, "Language"), 11);
  EXPECT_EQ(fb::plist::stringFor(*defaults, "Custom"), "x");
}
