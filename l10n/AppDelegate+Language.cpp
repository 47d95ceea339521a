// The interface language: the available list, detection and loading at start-up, the user's
// choice from the language menu and its check marks.

#include <any>
#include <string>

#include "app/AppDelegate.h"
#include "l10n/AvailableLanguages.h"
#include "l10n/LanguageDetection.h"
#include "l10n/LoadLanguageFolder.h"
#include "log/Log.h"
#include "platform/foundation/PreferredLanguages.h"
#include "product/EditionTable.h"

namespace {

// The mode in which setFirstUILanguage skips detection and loads the texts of the profile's
// language instead.
constexpr std::int32_t kLoadingMode = 1;

l10n::SupportedList supportedList() {
  return currentEdition().supportedLanguage;
}

// The display name a language item carries; "" when it carries none.
std::string displayNameCarriedBy(AppDelegate::Sender sender) {
  auto* item = dynamic_cast<fb::ui::MenuItem*>(sender);
  if (!item) return "";
  // The pointer form of any_cast gives null for another type instead of throwing.
  if (const auto* name = std::any_cast<std::string>(&item->representedObject())) return *name;
  return "";
}

}  // namespace

// Must run before the language menu is built or a choice handled, since both walk this list; the
// count is stored beside it and has to match its size.
void AppDelegate::buildAvailableLanguages() {
  fblog::entry("buildAvailableLanguages");
  languages.availableLanguage =
      l10n::buildAvailableLanguages(paths().resourcesFolder(), supportedList(), l10n::isFolder);
  languages.availableCount = static_cast<std::int32_t>(languages.availableLanguage.size());
  fblog::exit("buildAvailableLanguages");
}

// Any mode but kLoadingMode detects the system language. kLoadingMode loads the folder of
// profileLanguage, not of currentOSLanguage, and titles the source selection window from it. Both
// return currentOSLanguage.
std::int32_t AppDelegate::setFirstUILanguage(std::int32_t mode) {
  fblog::entry("setFirstUILanguage");
  if (mode != kLoadingMode) {
    // A tag that selects no language leaves the earlier value in place.
    if (auto detected = l10n::detectLanguage(fb::preferredLanguageTag()))
      languages.currentOSLanguage = *detected;
  }
  // Applies in both modes: with the list "00,01,02", a detected 6 becomes 0.
  languages.currentOSLanguage =
      l10n::restrictToSupported(supportedList(), languages.currentOSLanguage);

  if (mode == kLoadingMode) {
    if (LanguageFolderRef folder = l10n::loadLanguageFolder(
            l10n::languageFolderPath(paths().resourcesFolder(), profile.profileLanguage))) {
      languages.osLangBundle = folder;
      if (outlets.twainSelectSourceWindow)
        outlets.twainSelectSourceWindow->setTitle(localizedText(folder, "SelectScannerModel"));
      if (outlets.twainSelectSourceScannerType)
        outlets.twainSelectSourceScannerType->setStringValue(localizedText(folder, "ScannerModel"));
      if (outlets.twainSelectSourceOK)
        outlets.twainSelectSourceOK->setTitle(localizedText(folder, "OK"));
      if (outlets.twainSelectSourceCancel)
        outlets.twainSelectSourceCancel->setTitle(localizedText(folder, "Cancel"));
    }
  }
  fblog::intValue("currentOSLanguage", languages.currentOSLanguage);
  fblog::exit("setFirstUILanguage");
  return languages.currentOSLanguage;
}

// Finds the chosen record by its untranslated name, stores its numbers in the session and the
// profile, loads its folder, then rebuilds the Options menu and texts in that language.
void AppDelegate::changeLanguage(Sender sender) {
  fblog::entry("changeLanguage");
  // Copied out before anything else, because the menu holding the sender is emptied further down.
  std::string displayName = displayNameCarriedBy(sender);
  for (std::int32_t i = 0; i < languages.availableCount; ++i)
    checkLanguageMenuState(i, fb::ui::kOffState);

  LanguageFolderRef folder;
  for (std::int32_t position = 0; position < languages.availableCount; ++position) {
    const l10n::LanguageRecord& record = languages.availableLanguage[position];
    if (record.displayName != displayName) continue;
    checkLanguageMenuState(position, fb::ui::kOnState);
    // With a supported list the position in the available list is kept beside the catalogue index:
    // if 0, 1 and 6 are available, choosing 6 stores position 2 here and langID 6 below.
    if (supportedList()) {
      languages.supportLanguageCurrentLanguage = position;
      profile.supportLanguageProfileLanguage = position;
    }
    languages.currentLanguage = record.langID;
    profile.profileLanguage = record.langID;
    folder = l10n::loadLanguageFolder(paths().resourcesFolder() + "/" + record.langFolder);
    break;
  }

  // Without a folder the alert and main string tables stay as they were.
  if (folder) {
    gAlertLangBundle = folder;
    languages.mlangBundle = folder;
    SetToolbarItemAndMenuUI(folder);
  }
  if (outlets.fileMenuLanguage) outlets.fileMenuLanguage->removeAllItems();
  // These outlets are plain pointers to items the menu held, so they are reset once it is emptied;
  // the two add calls set them again.
  outlets.subMenuItemLanguage = nullptr;
  outlets.subMenuItemFileOption = nullptr;
  // The language item is added first because checkLanguageMenuState looks for it at index 0. The
  // call also sets the check mark from the profile, so the profile must already hold the new
  // choice.
  addLanguageItemtoMenu(folder);
  addOtherOptionsItemtoMenu(folder);
  SetToolbarItemTip(folder);

  ReadWriteDSLanguageSetting(2, 0);
  fblog::intValue("profileLanguage", profile.profileLanguage);
  fblog::exit("changeLanguage");
}

// Sets the mark of one language, given by its position in the available list; a position outside
// the list, or a menu not yet built, changes nothing.
void AppDelegate::checkLanguageMenuState(std::int32_t position, std::int32_t state) {
  fblog::entry("checkLanguageMenuState");
  fb::ui::MenuItem* languageItem =
      outlets.fileMenuLanguage ? outlets.fileMenuLanguage->itemAtIndex(0) : nullptr;
  bool inList = position >= 0 && position < languages.availableCount &&
                position < static_cast<std::int32_t>(languages.availableLanguage.size());
  if (inList && languageItem && languageItem->submenu()) {
    // Found by title: an item whose display name a string table translated keeps no mark.
    if (fb::ui::MenuItem* item = languageItem->submenu()->itemWithTitle(
            languages.availableLanguage[position].displayName))
      item->setState(state);
  }
  fblog::exit("checkLanguageMenuState");
}
