// The toolbar and File menu commands through the application object in edition 2: the save
// toggle, the format list, the folder choice, the show-in-folder option, the eyedropper, Quit
// and the save-folder field.
#include <gtest/gtest.h>

#include "product/EditionTable.h"
#include "ui/SaveFolderTextField.h"
#include "ui/WindowFixture.h"
#include "ui/WindowLayout.h"

namespace windowtest {
namespace {

using fb::graphics::Rect;

class FileMenu : public WindowFixture {
 protected:
  // Toolbar images are compared by full path, so the bare file name is joined to the application's
  // resources folder.
  std::string resource(const char* name) { return app().paths().resourcesFolder() + "/" + name; }
  // Finds the item by position: the submenu of the second entry in the language menu, then its
  // first entry. Reordering either menu makes the tests act on another item.
  fb::ui::MenuItem* showInFinderItem() {
    fb::ui::Menu* others = app().outlets.fileMenuLanguage->itemAtIndex(1)->submenu();
    return others->itemAtIndex(0);
  }
};

TEST_F(FileMenu, TheFirstPressCollapsesThePageListAndTheSecondRestoresIt) {
  // The toggle images depend on the edition, so the expectations below hold only if the fixture
  // started in edition 2; any other edition stops the test here.
  ASSERT_EQ(gEditionCode, 2);
  addJpeg("a.jpg");
  addJpeg("b.jpg");
  addJpeg("c.jpg");
  app().outlets._tableViewMain->userSelectRow(1);
  // Both values are copies taken before the first press, because the collapse changes the display
  // state they are later compared with.
  const Rect saveRect = app().display.saveRect;
  const std::string shownBefore = preview().loadedPath();

  app().outlets.fileSave->activate();
  // The saving mode is an integer, 1 for on and 0 for off. It has to stay in step with the switch
  // flag, the menu tick and the toolbar image, which are checked beside it after both presses.
  EXPECT_EQ(app().output.mMenuFileSave, 0);
  EXPECT_FALSE(app().display._FloppySwitchON);
  EXPECT_EQ(app().outlets.feederBenchToolbar_FileFormat->imagePath(),
            resource("CollapsePagesPanel_PushDown.png"));
  EXPECT_FALSE(app().outlets.feederBenchToolbar_FileFormatsCombox->isEnabled());
  EXPECT_FALSE(app().outlets.currentSaveFolder->isEnabled());
  EXPECT_FALSE(app().outlets.feederBenchToolbar_CurrentForder->isEnabled());
  EXPECT_EQ(app().outlets.fileSave->state(), fb::ui::kOffState);
  // Collapsing gives the list no width and puts the divider at -1, outside the split view, so the
  // preview takes the full 1024.
  EXPECT_EQ(app().outlets.thumbnailView->frame(), Rect(0, 0, 0, 678));
  EXPECT_EQ(app().outlets.feederBenchSplitView->positionOfDividerAtIndex(0), -1);
  EXPECT_TRUE(app().outlets.feederBenchSplitView->isDividerHidden(0));
  EXPECT_EQ(app().outlets.previewView->frame(), Rect(0, 0, 1024, 678));
  EXPECT_EQ(app().display.orgRect, Rect(0, 0, 1024, 678));
  EXPECT_FALSE(app().outlets.showImageScrollView->hasVerticalScroller());
  // Nothing shown; the last record is the row to come back to.
  EXPECT_EQ(preview().loadedPath(), shownBefore);
  // Row 1 was selected, but the collapse moves the selection to the last of the three pages, index
  // 2. The second press therefore comes back to c.jpg and not to the row the user had chosen.
  EXPECT_EQ(app().pageList._selectedRaw, 2);
  // The table reports one row fewer than the three pages while collapsed; the second press brings
  // the count back to 3.
  EXPECT_EQ(app().outlets._tableViewMain->numberOfRows(), 2);
  // A scan ends while saving is off: the field's item stays disabled.
  app().enableToolbatItems(true);
  EXPECT_FALSE(app().outlets.feederBenchToolbar_CurrentForder->isEnabled());

  app().outlets.fileSave->activate();
  EXPECT_EQ(app().output.mMenuFileSave, 1);
  EXPECT_TRUE(app().display._FloppySwitchON);
  EXPECT_EQ(app().outlets.feederBenchToolbar_FileFormat->imagePath(),
            resource("CollapsePagesPanel.png"));
  EXPECT_TRUE(app().outlets.feederBenchToolbar_FileFormatsCombox->isEnabled());
  EXPECT_TRUE(app().outlets.currentSaveFolder->isEnabled());
  // The field's item too, at once.
  EXPECT_TRUE(app().outlets.feederBenchToolbar_CurrentForder->isEnabled());
  EXPECT_EQ(app().outlets.fileSave->state(), fb::ui::kOnState);
  // Only the size is compared. The list's frame is 275 wide although the divider stands at 215, so
  // neither number can be derived from the other here.
  EXPECT_EQ(app().outlets.thumbnailView->frame().size, (fb::graphics::Size{275, 678}));
  EXPECT_EQ(app().outlets.feederBenchSplitView->positionOfDividerAtIndex(0), 215);
  EXPECT_FALSE(app().outlets.feederBenchSplitView->isDividerHidden(0));
  // The restored frame takes its width and height from the saved rectangle but always starts at
  // the origin.
  EXPECT_EQ(app().display.orgRect, Rect(0, 0, saveRect.width(), saveRect.height()));
  EXPECT_EQ(app().outlets.previewView->frame(), app().display.orgRect);
  EXPECT_EQ(app().outlets._tableViewMain->numberOfRows(), 3);
  // The selected row (now the last) is shown again in the current mode.
  EXPECT_EQ(app().outlets.previewView->lastScrollRectToVisible(), Rect(0, saveRect.height(), 1, 1));
}

// The toolbar button has to do the same as the File menu command, so the mode is read after each
// press. Actual size is chosen before the collapse and must survive it: the restored frame is the
// 2000 pixels of the page plus 15, hence 2015.
TEST_F(FileMenu, TheToggleButtonPressesFileSaveAndShowsTheSelectedRowAtActualSize) {
  addJpeg("a.jpg", {2000, 100});
  app().outlets._tableViewMain->userSelectRow(0);
  app().outlets.feederBenchToolbar_ActualPage->press();
  app().outlets.feederBenchToolbar_FileFormat->press();
  EXPECT_EQ(app().output.mMenuFileSave, 0);
  EXPECT_EQ(app().outlets.feederBenchToolbar_FileFormat->imagePath(),
            resource("CollapsePagesPanel_PushDown.png"));
  app().outlets.feederBenchToolbar_FileFormat->press();
  EXPECT_EQ(app().output.mMenuFileSave, 1);
  EXPECT_EQ(app().pageList._selectedRaw, 0);
  // At actual size the 2000-pixel page widens the frame, with its scroller.
  EXPECT_EQ(app().outlets.previewView->frame().width(), 2015);
  EXPECT_TRUE(app().outlets.showImageScrollView->hasHorizontalScroller());
}

// Two inputs act independently. The format list and the folder item follow the saving mode alone,
// whatever enable says; the other controls follow enable alone. The four cases are all the
// combinations, so a control that listens to the wrong input fails in at least one.
TEST_F(FileMenu, EnablingFollowsTheSaveModeForTheFormatListAndTheFolderItem) {
  struct Case {
    const char* name;
    bool savingOn;
    bool enable;
    bool others;    // every other control
    bool editable;  // the format list and the folder item
  };
  const Case cases[] = {
      {"enabled_while_saving_is_off", false, true, true, false},
      {"disabled_while_saving_is_on_and_idle", true, false, false, true},
      {"disabled_while_saving_is_off", false, false, false, false},
      {"enabled_while_saving_is_on", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The command flips the mode, so it is sent only when the current mode differs from the wanted
    // one. The mode left by one case carries over to the next.
    if ((app().output.mMenuFileSave == 1) != c.savingOn) app().outlets.fileSave->activate();
    // Called after the toggle, since the toggle also sets the format list and the folder item; the
    // states checked are those this call leaves behind.
    app().enableToolbatItems(c.enable);
    EXPECT_EQ(app().outlets.feederBenchToolbar_FileFormatsCombox->isEnabled(), c.editable);
    EXPECT_EQ(app().outlets.feederBenchToolbar_CurrentForder->isEnabled(), c.editable);
    for (fb::ui::ToolbarItem* item :
         {app().outlets.feederBenchToolbar_Setup, app().outlets.feederBenchToolbar_Scan,
          app().outlets.feederBenchToolbar_FileFormat,
          app().outlets.feederBenchToolbar_FolderSelect, app().outlets.feederBenchToolbar_OpenDlg,
          app().outlets.feederBenchToolbar_FitPage, app().outlets.feederBenchToolbar_ActualPage})
      EXPECT_EQ(item->isEnabled(), c.others) << item->itemIdentifier();
    for (fb::ui::MenuItem* item : {app().outlets.fileMenuItem, app().outlets.subMenuItemLanguage,
                                   app().outlets.subMenuItemFileOption})
      EXPECT_EQ(item->isEnabled(), c.others) << item->title();
  }
}

// The image choice is a function of the edition record and the saving mode, so it is called
// directly without starting the application in another edition. Edition 3 uses the panel images,
// as edition 2 does.
TEST_F(FileMenu, OtherEditionsShowTheFloppyImages) {
  const EditionInfo& generic = editionInfo(0);
  EXPECT_EQ(windowlayout::saveToggleImage(generic, false), "Floppy_PushDown.png");
  EXPECT_EQ(windowlayout::saveToggleImage(generic, true), "Floppy.png");
  EXPECT_EQ(windowlayout::saveToggleImage(editionInfo(3), false),
            "CollapsePagesPanel_PushDown.png");
}

TEST_F(FileMenu, TheFormatListSetsTheFormatCode) {
  fb::ui::ComboBox& combo = *app().outlets.feederBenchToolbar_FileFormatsCombox;
  struct Case {
    int item;
    int code;
  };
  // The code equals the item's index. The order jumps about so that each choice changes the stored
  // value.
  for (const Case& c : {Case{6, 6}, Case{1, 1}, Case{0, 0}, Case{3, 3}}) {
    combo.userSelect(c.item);
    EXPECT_EQ(app().profile.profileFileformatSelect, c.code) << c.item;
  }
  // Item 6 is chosen first so that the profile holds a value other than 0. With the selection then
  // removed, the handler must store 0 and not keep the 6.
  combo.userSelect(6);
  combo.deselectItemAtIndex(6);
  app().toolBarItemFileFormatSelect(&combo);
  EXPECT_EQ(app().profile.profileFileformatSelect, 0);
}

// The base name is whatever follows the last slash of the field. "/home/u/Scans/Invoice" keeps
// "Invoice" under the new folder, while a field ending in a slash has none and gets "Image".
TEST_F(FileMenu, ChoosingAFolderJoinsItWithTheBaseName) {
  struct Case {
    const char* name;
    std::string field;
    std::optional<std::vector<std::string>> answer;
    std::string expected;
  };
  const std::string chosen = root_.str() + "/Chosen";
  const Case cases[] = {
      {"ends_in_slash", "/home/u/Scans/", std::vector<std::string>{chosen}, chosen + "/Image"},
      {"base_name_kept", "/home/u/Scans/Invoice", std::vector<std::string>{chosen},
       chosen + "/Invoice"},
      // An empty field names no base name: the text names the chosen folder itself.
      {"empty_field", "", std::vector<std::string>{chosen}, chosen + "/"},
      {"cancelled", "/home/u/Scans/Invoice", std::nullopt, "/home/u/Scans/Invoice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().outlets.currentSaveFolder->setStringValue(c.field);
    // The answer must be queued before the press, because the press opens the panel and reads it.
    // An empty optional stands for Cancel, which has to leave the field as it was.
    presenter().queueOpenPanelAnswer(c.answer);
    app().outlets.feederBenchToolbar_OpenDlg->press();
    EXPECT_EQ(app().outlets.currentSaveFolder->stringValue(), c.expected);
    if (c.answer) {
      EXPECT_EQ(app().profile.profileFolderName, c.expected);
    }
    // Stops before back() is called on an empty list if no panel was opened.
    ASSERT_FALSE(presenter().openPanels().empty());
    const fb::ui::OpenPanelRequest& request = presenter().openPanels().back();
    EXPECT_FALSE(request.canChooseFiles);
    EXPECT_TRUE(request.canChooseDirectories);
    // The panel is given no starting folder, not even the one named in the field.
    EXPECT_TRUE(request.directory.empty());
  }
  // The folder is made only when a scan starts.
  EXPECT_FALSE(fs::exists(chosen));
}

TEST_F(FileMenu, ShowInFinderChosenTwiceReturnsToItsFirstState) {
  fb::ui::MenuItem* item = showInFinderItem();
  ASSERT_NE(item, nullptr);
  // The starting state is read and not assumed, so the test holds for either default of the
  // option.
  const int firstState = item->state();
  const int firstValue = app().profile.profileShowInFinder;
  item->activate();
  EXPECT_NE(item->state(), firstState);
  EXPECT_EQ(app().profile.profileShowInFinder, firstValue == 0 ? 1 : 0);
  // The menu tick and the stored option must agree: on goes with 1.
  EXPECT_EQ(item->state() == fb::ui::kOnState, app().profile.profileShowInFinder == 1);
  item->activate();
  EXPECT_EQ(item->state(), firstState);
  EXPECT_EQ(app().profile.profileShowInFinder, firstValue);
}

TEST_F(FileMenu, TheEyedropperPointerAndQuit) {
  app().eyeDropperCursor(nullptr);
  EXPECT_EQ(presenter().cursor(), (fb::ui::Cursor{resource("eyedropper.png"), {0, 0}}));
  app().menuFileSelectLanguage(nullptr);
  // Checked just before Quit, so the termination seen next can only come from the Quit command.
  EXPECT_FALSE(app().isTerminated());
  app().outlets.fileQuit->activate();
  EXPECT_TRUE(app().isTerminated());
}

TEST_F(FileMenu, TheSaveFolderFieldTakesAnyTextAndSendsNothing) {
  // The cast proves that the outlet holds the special field class and not a plain text field.
  auto* field = dynamic_cast<SaveFolderTextField*>(app().outlets.currentSaveFolder);
  ASSERT_NE(field, nullptr);
  int actions = 0;
  // Counts the actions the field sends; typing and ending the edit must both leave the count at 0.
  field->setAction([&](fb::ui::Object*) { ++actions; });
  std::vector<std::string> changes;
  field->addListener(
      [&](fb::ui::Object&, fb::ui::Property p) { changes.emplace_back(fb::ui::propertyName(p)); });
  // Empty, missing, relative and multi-line texts are all kept exactly as typed, and the field
  // never refuses to end editing.
  for (const std::string text : {"", "/no/such/folder/Name", "relative", "/tmp/x\n;rm"}) {
    field->userType(text);
    EXPECT_EQ(field->stringValue(), text);
    EXPECT_TRUE(field->textShouldEndEditing());
  }
  // Only the text itself changed; the program hears of it when a scan starts.
  for (const std::string& p : changes) EXPECT_EQ(p, "stringValue");
  // Ending the edit sends no action either and leaves the last text untouched, line break
  // included.
  field->textDidEndEditing();
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(field->stringValue(), "/tmp/x\n;rm");
}

}  // namespace
}  // namespace windowtest
