// The texts of the menus and the toolbar, looked up by key in the interface language's folder,
// and the Options menu, rebuilt from scratch with its language and other-options submenus.

#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/EditionTable.h"
#include "app/InterfaceResource.h"
#include "l10n/LanguageDetection.h"
#include "l10n/LoadLanguageFolder.h"
#include "log/Log.h"

namespace {

void setTitle(fb::ui::MenuItem* item, const LanguageFolderRef& folder, const std::string& key) {
  if (item) item->setTitle(AppDelegate::localizedText(folder, key));
}
void setTitle(fb::ui::Menu* menu, const LanguageFolderRef& folder, const std::string& key) {
  if (menu) menu->setTitle(AppDelegate::localizedText(folder, key));
}
void setLabel(fb::ui::ToolbarItem* item, const LanguageFolderRef& folder, const std::string& key) {
  if (item) item->setLabel(AppDelegate::localizedText(folder, key));
}
void setTip(fb::ui::ToolbarItem* item, const LanguageFolderRef& folder, const std::string& key) {
  if (item) item->setToolTip(AppDelegate::localizedText(folder, key));
}

}  // namespace

void AppDelegate::SetToolbarItemAndMenuUI(const LanguageFolderRef& folder) {
  fblog::entry("SetToolbarItemAndMenuUI");
  // The resource's own texts follow the interface language too; without a folder they keep
  // what they have.
  if (folder) interfaceResource().applyTexts(*this, folder);
  const EditionInfo& edition = currentEdition();
  setLabel(feederBenchToolbar_Setup, folder, "Setup");
  setLabel(feederBenchToolbar_Scan, folder, "Scan");
  // The item that holds the format list is labelled from "FileFormat".
  setLabel(feederBenchToolbar_FolderSelect, folder, "FileFormat");
  setTitle(fileMenuSave, folder, "File");
  if (edition.setsSaveTexts) setTitle(fileSave, folder, "Save");
  setTitle(fileSetup, folder, "Setup");
  setTitle(fileScan, folder, "Scan");
  setTitle(fileQuit, folder, "Quit");
  setTitle(fileNumeWindow, folder, "Window");
  setTitle(windowMini, folder, "Minimize");
  setTitle(fileMenuLanguage, folder, "Options");
  setTitle(systemAbout, folder, edition.aboutKey);
  setTitle(systemHideZFB, folder, edition.hideKey);
  setTitle(systemQuitZFB, folder, edition.quitKey);
  setTitle(systemHideOthers, folder, "HideOthers");
  setTitle(systemShowAll, folder, "ShowAll");
  fblog::exit("SetToolbarItemAndMenuUI");
}

void AppDelegate::SetToolbarItemTip(const LanguageFolderRef& folder) {
  fblog::entry("SetToolbarItemTip");
  setTip(feederBenchToolbar_FitPage, folder, "FitPage");
  setTip(feederBenchToolbar_ActualPage, folder, "ActualPage");
  if (currentEdition().setsSaveTexts) setTip(feederBenchToolbar_FileFormat, folder, "Save");
  fblog::exit("SetToolbarItemTip");
}

void AppDelegate::addLanguageItemtoMenu(const LanguageFolderRef& folder) {
  fblog::entry("addLanguageItemtoMenu");
  auto submenu = std::make_shared<fb::ui::Menu>(localizedText(folder, "Language"));
  for (const l10n::LanguageRecord& record : availableLanguage) {
    fb::ui::MenuItem& item = submenu->addItemWithTitle(
        localizedText(folder, record.displayName), [this](Sender s) { changeLanguage(s); }, "");
    // The untranslated name identifies the choice whatever the title shows.
    item.setRepresentedObject(record.displayName);
  }
  auto item = std::make_shared<fb::ui::MenuItem>(localizedText(folder, "Language"), nullptr, "");
  item->setName("subMenuItemLanguage");
  // Without an Options menu nothing holds the item, so no outlet may point at it.
  subMenuItemLanguage = fileMenuLanguage ? item.get() : nullptr;
  if (fileMenuLanguage) fileMenuLanguage->addItem(item);
  item->setSubmenu(std::move(submenu));

  std::int32_t position =
      currentEdition().supportedLanguage ? supportLanguageProfileLanguage : profileLanguage;
  checkLanguageMenuState(position, fb::ui::kOnState);
  fblog::exit("addLanguageItemtoMenu");
}

void AppDelegate::addOtherOptionsItemtoMenu(const LanguageFolderRef& folder) {
  fblog::entry("addOtherOptionsItemtoMenu");
  auto submenu = std::make_shared<fb::ui::Menu>(localizedText(folder, "Others"));
  fb::ui::MenuItem& show = submenu->addItemWithTitle(
      localizedText(folder, "ShowInFinder"), [this](Sender s) { showInFinder(s); }, "");
  show.setRepresentedObject(std::string("ShowInFinder"));
  show.setState(profileShowInFinder != 0 ? fb::ui::kOnState : fb::ui::kOffState);

  auto item = std::make_shared<fb::ui::MenuItem>(localizedText(folder, "Others"), nullptr, "");
  item->setName("subMenuItemFileOption");
  subMenuItemFileOption = fileMenuLanguage ? item.get() : nullptr;
  if (fileMenuLanguage) fileMenuLanguage->addItem(item);
  item->setSubmenu(std::move(submenu));
  fblog::exit("addOtherOptionsItemtoMenu");
}

void AppDelegate::initialApplicationUserInterface() {
  fblog::entry("initialApplicationUserInterface");
  // A stored language, or the one the data source took on in its own dialog, that this
  // edition does not offer is shown as English; the numbers follow, so that the menu's check
  // mark names the language shown and the profile and the source are given what is shown.
  const l10n::SupportedList list = currentEdition().supportedLanguage;
  const std::int32_t offered = l10n::offeredLanguage(list, profileLanguage);
  if (offered != profileLanguage) {
    fblog::intValueStatus("initialApplicationUserInterface", "language not offered",
                          profileLanguage);
    profileLanguage = offered;
    currentLanguage = offered;
  }
  if (list)
    supportLanguageProfileLanguage =
        l10n::positionInList(list, profileLanguage, supportLanguageProfileLanguage);
  LanguageFolderRef folder = l10n::loadLanguageFolder(
      l10n::languageFolderPath(paths().resourcesFolder(), profileLanguage));
  if (folder) {
    gAlertLangBundle = folder;
    mlangBundle = folder;
  }
  if (fileMenuLanguage) fileMenuLanguage->removeAllItems();
  subMenuItemLanguage = nullptr;
  subMenuItemFileOption = nullptr;
  addLanguageItemtoMenu(folder);
  addOtherOptionsItemtoMenu(folder);
  SetToolbarItemAndMenuUI(folder);
  SetToolbarItemTip(folder);

  for (std::int32_t i = 0; i < availableCount; ++i) checkLanguageMenuState(i, fb::ui::kOffState);
  checkLanguageMenuState(
      currentEdition().supportedLanguage ? supportLanguageProfileLanguage : profileLanguage,
      fb::ui::kOnState);
  fblog::exit("initialApplicationUserInterface");
}
