// The profile settings of the application object: the loads at start-up and the save at
// termination, read into and written from its settings struct (profile::ProfileState).

#include "app/AppDelegate.h"
#include "log/Log.h"
#include "platform/foundation/UserInfo.h"
#include "platform/foundation/UserSettingsFile.h"
#include "product/EditionTable.h"
#include "settings/ProfileSettings.h"
#include "settings/SaveFolder.h"

namespace {

constexpr std::int32_t kDetectionMode = 2;

profile::EditionDefaults editionDefaults() {
  const EditionInfo& edition = currentEdition();
  return {edition.supportedLanguage, edition.defaultFileFormat};
}

// The profile a user of a shared installation reads: their own copy when they have one.
profile::ProfileFile loadProfile(const Paths& paths) {
  return profile::loadProfileFile(
      fb::usersettings::pathForReading(fb::usersettings::profileLocation(paths.profileFile())));
}

}  // namespace

std::string AppDelegate::profileEntryKey() const {
  return profile::entryKey(fb::loginName(), catalogue.currentProductName.value_or(""));
}

void AppDelegate::ReadDefaultScannerName() {
  fblog::entry("ReadDefaultScannerName");
  profile.scannerName = profile::readDefaultScannerName(loadProfile(paths()));
  fblog::textValue("scannerName", profile.scannerName);
  fblog::exit("ReadDefaultScannerName");
}

void AppDelegate::ReadUISettingForLastLanguage() {
  fblog::entry("ReadUISettingForLastLanguage");
  profile::readUISettingForLastLanguage(loadProfile(paths()), profile, editionDefaults(),
                                        [this] { return setFirstUILanguage(kDetectionMode); });
  fblog::intValue("profileLanguage", profile.profileLanguage);
  fblog::exit("ReadUISettingForLastLanguage");
}

void AppDelegate::ReadSettingForCreateFolder() {
  fblog::entry("ReadSettingForCreateFolder");
  profile.SelectFolderAutoDetectFlag = true;
  fblog::exit("ReadSettingForCreateFolder");
}

void AppDelegate::ReadUISetting() {
  fblog::entry("ReadUISetting");
  ReadSettingForCreateFolder();
  profile::readUISetting(loadProfile(paths()), profileEntryKey(), profile, editionDefaults(),
                         [this] { return setFirstUILanguage(kDetectionMode); });
  fblog::intValue("profileFileformatSelect", profile.profileFileformatSelect);
  fblog::intValue("profileLanguage", profile.profileLanguage);
  fblog::exit("ReadUISetting");
}

void AppDelegate::SaveUISetting() {
  fblog::entry("SaveUISetting");
  std::string text = outlets.currentSaveFolder ? outlets.currentSaveFolder->stringValue()
                                               : profile.profileFolderName;
  profile.profileFolderName = savefolder::savePathForProfile(text);
  // A failed write is silent: the next run reads the old file, or none.
  profile::saveProfile(
      fb::usersettings::pathForWriting(fb::usersettings::profileLocation(paths().profileFile())),
      profileEntryKey(), profile);
  fblog::exit("SaveUISetting");
}
