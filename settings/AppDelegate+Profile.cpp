// The profile settings of the application object: the loads at start-up and the save at
// termination, applied to its fields through a plain copy (profile::ProfileState).

#include "app/AppDelegate.h"
#include "app/EditionTable.h"
#include "log/Log.h"
#include "platform/foundation/UserInfo.h"
#include "platform/foundation/UserSettingsFile.h"
#include "settings/ProfileSettings.h"
#include "settings/SaveFolder.h"

namespace {

constexpr std::int32_t kDetectionMode = 2;

profile::EditionDefaults editionDefaults() {
  const EditionInfo& edition = currentEdition();
  return {edition.supportedLanguage, edition.defaultFileFormat};
}

// Copies the fields the profile functions work on. The list must match apply: a field missing here
// would enter a load with ProfileState's own initial value, and apply would then write that over
// the object's value.
profile::ProfileState stateOf(const AppDelegate& a) {
  profile::ProfileState s;
  s.scannerName = a.scannerName;
  s.profileFolderName = a.profileFolderName;
  s.profileFileformatSelect = a.profileFileformatSelect;
  s.profileLanguage = a.profileLanguage;
  s.supportLanguageProfileLanguage = a.supportLanguageProfileLanguage;
  s.profileShowInFinder = a.profileShowInFinder;
  s.profileSearchablePDF = a.profileSearchablePDF;
  s.dictCurrentFolder = a.dictCurrentFolder;
  s.SelectFolderAutoDetectFlag = a.SelectFolderAutoDetectFlag;
  return s;
}

void apply(const profile::ProfileState& s, AppDelegate& a) {
  a.scannerName = s.scannerName;
  // No "SavePath" leaves the text empty; start-up then supplies the default folder.
  a.profileFolderName = s.profileFolderName.value_or("");
  a.profileFileformatSelect = s.profileFileformatSelect;
  a.profileLanguage = s.profileLanguage;
  a.supportLanguageProfileLanguage = s.supportLanguageProfileLanguage;
  a.profileShowInFinder = s.profileShowInFinder;
  a.profileSearchablePDF = s.profileSearchablePDF;
  a.dictCurrentFolder = s.dictCurrentFolder;
  a.SelectFolderAutoDetectFlag = s.SelectFolderAutoDetectFlag;
}

// The profile a user of a shared installation reads: their own copy when they have one.
profile::ProfileFile loadProfile(const Paths& paths) {
  return profile::loadProfileFile(
      fb::usersettings::pathForReading(fb::usersettings::profileLocation(paths.profileFile())));
}

}  // namespace

// Built afresh on each call, so ReadUISetting and SaveUISetting are sure to use the same key only
// while the login name and product name stay the same. A missing product name counts as empty.
std::string AppDelegate::profileEntryKey() const {
  return profile::entryKey(fb::loginName(), currentProductName.value_or(""));
}

void AppDelegate::ReadDefaultScannerName() {
  fblog::entry("ReadDefaultScannerName");
  // Only the scanner name is assigned here, so the round trip through stateOf and apply is not
  // needed.
  scannerName = profile::readDefaultScannerName(loadProfile(paths()));
  fblog::textValue("scannerName", scannerName);
  fblog::exit("ReadDefaultScannerName");
}

void AppDelegate::ReadUISettingForLastLanguage() {
  fblog::entry("ReadUISettingForLastLanguage");
  profile::ProfileState s = stateOf(*this);
  // The callback acts on the object while the load works on the copy. Whatever it changes in the
  // object's copied fields is overwritten by apply, so its result can reach them only through the
  // return value.
  profile::readUISettingForLastLanguage(loadProfile(paths()), s, editionDefaults(),
                                        [this] { return setFirstUILanguage(kDetectionMode); });
  apply(s, *this);
  fblog::intValue("profileLanguage", profileLanguage);
  fblog::exit("ReadUISettingForLastLanguage");
}

void AppDelegate::ReadSettingForCreateFolder() {
  fblog::entry("ReadSettingForCreateFolder");
  SelectFolderAutoDetectFlag = true;
  fblog::exit("ReadSettingForCreateFolder");
}

void AppDelegate::ReadUISetting() {
  fblog::entry("ReadUISetting");
  // Has to come before stateOf, so that the copy carries the flag as true. Called between stateOf
  // and apply, its effect would be lost when apply wrote the older flag back.
  ReadSettingForCreateFolder();
  profile::ProfileState s = stateOf(*this);
  profile::readUISetting(loadProfile(paths()), profileEntryKey(), s, editionDefaults(),
                         [this] { return setFirstUILanguage(kDetectionMode); });
  apply(s, *this);
  fblog::intValue("profileFileformatSelect", profileFileformatSelect);
  fblog::intValue("profileLanguage", profileLanguage);
  fblog::exit("ReadUISetting");
}

void AppDelegate::SaveUISetting() {
  fblog::entry("SaveUISetting");
  // The text in the field wins over the stored name, so an edit not yet copied into
  // profileFolderName is still saved.
  std::string text = currentSaveFolder ? currentSaveFolder->stringValue() : profileFolderName;
  // Assigned before stateOf so that the copy handed to saveProfile holds this path; the object
  // keeps it after the save too.
  profileFolderName = savefolder::savePathForProfile(text);
  profile::ProfileState s = stateOf(*this);
  // A failed write is silent: the next run reads the old file, or none.
  profile::saveProfile(
      fb::usersettings::pathForWriting(fb::usersettings::profileLocation(paths().profileFile())),
      profileEntryKey(), s);
  fblog::exit("SaveUISetting");
}
