// The interface language: the available list, detection and loading at start-up, the user's
// choice from the language menu and its check marks.

#include <any>
#include <string>

#include "app/AppDelegate.h"
#include "app/EditionTable.h"
#include "l10n/AvailableLanguages.h"
#include "l10n/LanguageDetection.h"
#include "l10n/LoadLanguageFolder.h"
#include "log/Log.h"
#include "platform/foundation/PreferredLanguages.h"

namespace {

// The mode in which setFirstUILanguage loads the profile's language folder; every other value
// makes it detect the system language.
constexpr std::int32_t kLoadingMode = 1;

l10n::SupportedList supportedList() {
  return currentEdition().supportedLanguage;
}

// The display name a language item carries; "" when it carries none.
std::string displayNameCarriedBy(AppDelegate::Sender sender) {
  // A null sender, or one that is not a menu item, ends as "" here. The pointer form of any_cast
  // below gives null for another type instead of throwing.
  auto* item = dynamic_cast<fb::ui::MenuItem*>(sender);
  if (!item) return "";
  if (const auto* name = std::any_cast<std::string>(&item->representedObject())) return *name;
  return "";
}

}  // namespace

void AppDelegate::buildAvailableLanguages() {
  fblog::entry("buildAvailableLanguages");
  availableLanguage =
      l10n::buildAvailableLanguages(paths().resourcesFolder(), supportedList(), l10n::isFolder);
  // Must follow every change of the list: the loops over the languages run to availableCount and
  // index availableLanguage with it.
  availableCount = static_cast<std::int32_t>(availableLanguage.size());
  fblog::exit("buildAvailableLanguages");
}

// Returns the system language after limiting it to what the edition supports, in either mode.
// Detection that finds nothing keeps the earlier currentOSLanguage. Loading mode skips detection
// and takes its texts from profileLanguage, not from the value returned; if that folder does not
// load, osLangBundle and the dialog's texts stay as they are.
std::int32_t AppDelegate::setFirstUILanguage(std::int32_t mode) {
  fblog::entry("setFirstUILanguage");
  if (mode != kLoadingMode) {
    if (auto detected = l10n::detectLanguage(fb::preferredLanguageTag()))
      currentOSLanguage = *detected;
  }
  currentOSLanguage = l10n::restrictToSupported(supportedList(), currentOSLanguage);

  if (mode == kLoadingMode) {
    if (LanguageFolderRef folder = l10n::loadLanguageFolder(
            l10n::languageFolderPath(paths().resourcesFolder(), profileLanguage))) {
      osLangBundle = folder;
      if (twainSelectSourceWindow)
        twainSelectSourceWindow->setTitle(localizedText(folder, "SelectScannerModel"));
      if (twainSelectSourceScannerType)
        twainSelectSourceScannerType->setStringValue(localizedText(folder, "ScannerModel"));
      if (twainSelectSourceOK) twainSelectSourceOK->setTitle(localizedText(folder, "OK"));
      if (twainSelectSourceCancel)
        twainSelectSourceCancel->setTitle(localizedText(folder, "Cancel"));
    }
  }
  fblog::intValue("currentOSLanguage", currentOSLanguage);
  fblog::exit("setFirstUILanguage");
  return currentOSLanguage;
}

void AppDelegate::changeLanguage(Sender sender) {
  fblog::entry("changeLanguage");
  std::string displayName = displayNameCarriedBy(sender);
  // checkLanguageMenuState changes one item only, so the old mark has to be cleared before the new
  // one is set.
  for (std::int32_t i = 0; i < availableCount; ++i) checkLanguageMenuState(i, fb::ui::kOffState);

  LanguageFolderRef folder;
  for (std::int32_t position = 0; position < availableCount; ++position) {
    const l10n::LanguageRecord& record = availableLanguage[position];
    if (record.displayName != displayName) continue;
    checkLanguageMenuState(position, fb::ui::kOnState);
    // With a supported list, the place in the menu and the langID can differ: if only rows 0 and 4
    // are available, langID 4 stands at position 1. The menu's mark then goes by position, so both
    // are stored.
    if (supportedList()) {
      supportLanguageCurrentLanguage = position;
      supportLanguageProfileLanguage = position;
    }
    currentLanguage = record.langID;
    // Must be set before the menu is rebuilt below, because addLanguageItemtoMenu takes the item
    // to mark from these numbers.
    profileLanguage = record.langID;
    folder = l10n::loadLanguageFolder(paths().resourcesFolder() + "/" + record.langFolder);
    break;
  }

  // Without a match or a loadable folder, the current bundles and the main menu and toolbar texts
  // stay; the Options menu is still rebuilt.
  if (folder) {
    gAlertLangBundle = folder;
    mlangBundle = folder;
    SetToolbarItemAndMenuUI(folder);
  }
  if (fileMenuLanguage) fileMenuLanguage->removeAllItems();
  // Both are plain pointers to items just removed from the menu, so they are cleared until the two
  // calls below set them again.
  subMenuItemLanguage = nullptr;
  subMenuItemFileOption = nullptr;
  addLanguageItemtoMenu(folder);
  addOtherOptionsItemtoMenu(folder);
  SetToolbarItemTip(folder);

  ReadWriteDSLanguageSetting(2, 0);
  fblog::intValue("profileLanguage", profileLanguage);
  fblog::exit("changeLanguage");
}

void AppDelegate::checkLanguageMenuState(std::int32_t position, std::int32_t state) {
  fblog::entry("checkLanguageMenuState");
  // The language item is expected first in the Options menu, so addLanguageItemtoMenu has to run
  // before addOtherOptionsItemtoMenu after the menu is emptied.
  fb::ui::MenuItem* languageItem = fileMenuLanguage ? fileMenuLanguage->itemAtIndex(0) : nullptr;
  // A position outside the list, such as -1, changes nothing.
  bool inList = position >= 0 && position < availableCount &&
                position < static_cast<std::int32_t>(availableLanguage.size());
  if (inList && languageItem && languageItem->submenu()) {
    // Found by title: an item whose display name a string table translated keeps no mark.
    if (fb::ui::MenuItem* item =
            languageItem->submenu()->itemWithTitle(availableLanguage[position].displayName))
      item->setState(state);
  }
  fblog::exit("checkLanguageMenuState");
}
