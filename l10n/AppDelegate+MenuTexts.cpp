// The texts of the menus and the toolbar, looked up by key in the interface language's folder,
// and the Options menu, rebuilt from scratch with its language and other-options submenus.

#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/InterfaceResource.h"
#include "l10n/LanguageDetection.h"
#include "l10n/LoadLanguageFolder.h"
#include "log/Log.h"
#include "product/EditionTable.h"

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

// A language is reached by the first letter of its code ("ja.lproj": J), which every keyboard
// types, whatever script its own name is written in.
std::string languageMnemonic(const std::string& folder) {
  if (folder.empty() || folder[0] < 'a' || folder[0] > 'z') return "";
  return std::string(1, static_cast<char>(folder[0] - 'a' + 'A'));
}

}  // namespace

void AppDelegate::SetToolbarItemAndMenuUI(const LanguageFolderRef& folder) {
  fblog::entry("SetToolbarItemAndMenuUI");
  // The resource's own texts follow the interface language too; without a folder they keep
  // what they have.
  if (folder) interfaceResource().applyTexts(*this, folder);
  const EditionInfo& edition = currentEdition();
  setLabel(outlets.feederBenchToolbar_Setup, folder, "Setup");
  setLabel(outlets.feederBenchToolbar_Scan, folder, "Scan");
  // The item that holds the format list is labelled from "FileFormat".
  setLabel(outlets.feederBenchToolbar_FolderSelect, folder, "FileFormat");
  setTitle(outlets.fileMenuSave, folder, "File");
  if (edition.setsSaveTexts) setTitle(outlets.fileSave, folder, "Save");
  setTitle(outlets.fileSetup, folder, "Setup");
  setTitle(outlets.fileScan, folder, "Scan");
  setTitle(outlets.fileQuit, folder, "Quit");
  setTitle(outlets.fileNumeWindow, folder, "Window");
  setTitle(outlets.windowMini, folder, "Minimize");
  setTitle(outlets.fileMenuLanguage, folder, "Options");
  setTitle(outlets.systemAbout, folder, edition.aboutKey);
  setTitle(outlets.systemHideZFB, folder, edition.hideKey);
  setTitle(outlets.systemQuitZFB, folder, edition.quitKey);
  setTitle(outlets.systemHideOthers, folder, "HideOthers");
  setTitle(outlets.systemShowAll, folder, "ShowAll");
  fblog::exit("SetToolbarItemAndMenuUI");
}

void AppDelegate::SetToolbarItemTip(const LanguageFolderRef& folder) {
  fblog::entry("SetToolbarItemTip");
  setTip(outlets.feederBenchToolbar_FitPage, folder, "FitPage");
  setTip(outlets.feederBenchToolbar_ActualPage, folder, "ActualPage");
  if (currentEdition().setsSaveTexts) setTip(outlets.feederBenchToolbar_FileFormat, folder, "Save");
  fblog::exit("SetToolbarItemTip");
}

void AppDelegate::addLanguageItemtoMenu(const LanguageFolderRef& folder) {
  fblog::entry("addLanguageItemtoMenu");
  auto submenu = std::make_shared<fb::ui::Menu>(localizedText(folder, "Language"));
  for (const l10n::LanguageRecord& record : languages.availableLanguage) {
    fb::ui::MenuItem& item = submenu->addItemWithTitle(
        localizedText(folder, record.displayName), [this](Sender s) { changeLanguage(s); }, "");
    // The untranslated name identifies the choice whatever the title shows.
    item.setRepresentedObject(record.displayName);
    item.setMnemonic(languageMnemonic(record.langFolder));
  }
  auto item = std::make_shared<fb::ui::MenuItem>(localizedText(folder, "Language"), nullptr, "");
  item->setName("subMenuItemLanguage");
  item->setMnemonic(menuMnemonic(folder, "MnemonicLanguage"));
  // Without an Options menu nothing holds the item, so no outlet may point at it.
  outlets.subMenuItemLanguage = outlets.fileMenuLanguage ? item.get() : nullptr;
  if (outlets.fileMenuLanguage) outlets.fileMenuLanguage->addItem(item);
  item->setSubmenu(std::move(submenu));

  std::int32_t position = currentEdition().supportedLanguage
                              ? profile.supportLanguageProfileLanguage
                              : profile.profileLanguage;
  checkLanguageMenuState(position, fb::ui::kOnState);
  fblog::exit("addLanguageItemtoMenu");
}

void AppDelegate::addOtherOptionsItemtoMenu(const LanguageFolderRef& folder) {
  fblog::entry("addOtherOptionsItemtoMenu");
  auto submenu = std::make_shared<fb::ui::Menu>(localizedText(folder, "Others"));
  fb::ui::MenuItem& show = submenu->addItemWithTitle(
      localizedText(folder, "ShowInFinder"), [this](Sender s) { showInFinder(s); }, "");
  show.setRepresentedObject(std::string("ShowInFinder"));
  show.setState(profile.profileShowInFinder != 0 ? fb::ui::kOnState : fb::ui::kOffState);
  show.setMnemonic(menuMnemonic(folder, "MnemonicShowInFinder"));
  fb::ui::MenuItem& searchable = submenu->addItemWithTitle(
      localizedText(folder, "SearchablePDF"), [this](Sender s) { searchablePDF(s); }, "");
  searchable.setRepresentedObject(std::string("SearchablePDF"));
  searchable.setState(profile.profileSearchablePDF != 0 ? fb::ui::kOnState : fb::ui::kOffState);
  searchable.setMnemonic(menuMnemonic(folder, "MnemonicSearchablePDF"));

  auto item = std::make_shared<fb::ui::MenuItem>(localizedText(folder, "Others"), nullptr, "");
  item->setName("subMenuItemFileOption");
  item->setMnemonic(menuMnemonic(folder, "MnemonicOthers"));
  outlets.subMenuItemFileOption = outlets.fileMenuLanguage ? item.get() : nullptr;
  if (outlets.fileMenuLanguage) outlets.fileMenuLanguage->addItem(item);
  item->setSubmenu(std::move(submenu));
  fblog::exit("addOtherOptionsItemtoMenu");
}

void AppDelegate::initialApplicationUserInterface() {
  fblog::entry("initialApplicationUserInterface");
  // A stored language, or the one the data source took on in its own dialog, that this
  // edition does not offer is shown as English; the numbers follow, so that the menu's check
  // mark names the language shown and the profile and the source are given what is shown.
  const l10n::SupportedList list = currentEdition().supportedLanguage;
  const std::int32_t offered = l10n::offeredLanguage(list, profile.profileLanguage);
  if (offered != profile.profileLanguage) {
    fblog::intValueStatus("initialApplicationUserInterface", "language not offered",
                          profile.profileLanguage);
    profile.profileLanguage = offered;
    languages.currentLanguage = offered;
  }
  if (list)
    profile.supportLanguageProfileLanguage =
        l10n::positionInList(list, profile.profileLanguage, profile.supportLanguageProfileLanguage);
  LanguageFolderRef folder = l10n::loadLanguageFolder(
      l10n::languageFolderPath(paths().resourcesFolder(), profile.profileLanguage));
  if (folder) {
    gAlertLangBundle = folder;
    languages.mlangBundle = folder;
  }
  if (outlets.fileMenuLanguage) outlets.fileMenuLanguage->removeAllItems();
  outlets.subMenuItemLanguage = nullptr;
  outlets.subMenuItemFileOption = nullptr;
  addLanguageItemtoMenu(folder);
  addOtherOptionsItemtoMenu(folder);
  SetToolbarItemAndMenuUI(folder);
  SetToolbarItemTip(folder);

  for (std::int32_t i = 0; i < languages.availableCount; ++i)
    checkLanguageMenuState(i, fb::ui::kOffState);
  checkLanguageMenuState(currentEdition().supportedLanguage ? profile.supportLanguageProfileLanguage
                                                            : profile.profileLanguage,
                         fb::ui::kOnState);
  fblog::exit("initialApplicationUserInterface");
}
