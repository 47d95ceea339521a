#include "settings/ProfileSettings.h"

#include <filesystem>
#include <system_error>

#include "platform/foundation/Console.h"

namespace profile {

namespace fs = std::filesystem;
using fb::plist::Dictionary;
using fb::plist::Value;

namespace {

// The integer value of a key, by the lenient conversion, cut to 32 bits as the fields hold it.
// A value with no integer reading (a dictionary, data) counts as absent.
std::optional<std::int32_t> int32For(const Dictionary& d, const char* key) {
  auto value = fb::plist::integerFor(d, key);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

void applyLanguage(std::int32_t language, ProfileState& state, const EditionDefaults& edition) {
  state.profileLanguage = language;
  if (edition.supportedLanguage)
    state.supportLanguageProfileLanguage = l10n::positionInList(
        edition.supportedLanguage, language, state.supportLanguageProfileLanguage);
}

}  // namespace

ProfileFile loadProfileFile(const std::string& path) {
  ProfileFile file;
  std::error_code ec;
  if (!fs::exists(path, ec)) return file;
  if (auto root = fb::plist::readDictionaryFile(path)) {
    file.state = ProfileFile::State::Loaded;
    file.root = std::move(*root);
  } else {
    file.state = ProfileFile::State::Unreadable;
    fb::consolef("Profile settings unreadable, defaults used: %s", path.c_str());
  }
  return file;
}

std::string entryKey(const std::string& user, const std::string& model) {
  return user + "/" + model;
}

std::string readDefaultScannerName(const ProfileFile& file) {
  return fb::plist::stringFor(file.root, kScannerName).value_or("");
}

void readUISettingForLastLanguage(const ProfileFile& file, ProfileState& state,
                                  const EditionDefaults& edition, const DetectLanguage& detect) {
  state.dictCurrentFolder.reset();
  if (!file.exists()) {
    state.profileLanguage = detect();
    return;
  }
  if (auto language = int32For(file.root, kLanguage)) applyLanguage(*language, state, edition);
}

std::int32_t fileFormatFromProfile(std::int64_t stored) {
  return stored >= 0 && stored <= kLastFileFormat ? static_cast<std::int32_t>(stored) : 0;
}

void readUISetting(const ProfileFile& file, const std::string& key, ProfileState& state,
                   const EditionDefaults& edition, const DetectLanguage& detect) {
  state.dictCurrentFolder.reset();
  state.SelectFolderAutoDetectFlag = true;

  if (!file.exists()) {
    state.profileFileformatSelect = edition.defaultFileFormat;
    state.profileLanguage = detect();
    if (edition.supportedLanguage)
      state.supportLanguageProfileLanguage =
          l10n::positionInList(edition.supportedLanguage, state.profileLanguage, 0);
    state.profileShowInFinder = 0;
    state.profileSearchablePDF = 0;
    return;
  }

  // An entry that is not a dictionary holds no settings of ours: it counts as no entry.
  const Dictionary* entry = fb::plist::dictionaryFor(file.root, key);
  if (!entry) return;
  state.dictCurrentFolder = *entry;

  // A "SavePath" that is not text names no folder.
  state.profileFolderName = fb::plist::stringFor(*entry, kSavePath);
  if (auto format = int32For(*entry, kFileFormat))
    state.profileFileformatSelect = fileFormatFromProfile(*format);
  if (auto language = int32For(*entry, kLanguage)) applyLanguage(*language, state, edition);
  if (auto show = int32For(*entry, kShowInFinder)) state.profileShowInFinder = *show;
  if (auto searchable = int32For(*entry, kSearchablePDF))
    state.profileSearchablePDF = *searchable != 0 ? 1 : 0;
}

Dictionary profileForSave(Dictionary existing, const std::string& key, const ProfileState& state) {
  existing[kScannerName] = Value(state.scannerName);
  existing[kLanguage] = Value(state.profileLanguage);

  Dictionary entry;
  if (const Dictionary* old = fb::plist::dictionaryFor(existing, key)) entry = *old;
  entry[kSavePath] = Value(state.profileFolderName.value_or(""));
  entry[kFileFormat] = Value(state.profileFileformatSelect);
  entry[kLanguage] = Value(state.profileLanguage);
  entry[kShowInFinder] = Value(state.profileShowInFinder);
  entry[kSearchablePDF] = Value(state.profileSearchablePDF);
  existing[key] = Value(std::move(entry));
  return existing;
}

bool saveProfile(const std::string& path, const std::string& key, const ProfileState& state) {
  ProfileFile file = loadProfileFile(path);
  if (file.state == ProfileFile::State::Unreadable) {
    // The unreadable file is replaced below; keep its bytes so nothing saved is lost for good.
    std::error_code ec;
    std::string keep = path + ".unreadable";
    fs::copy_file(path, keep, fs::copy_options::overwrite_existing, ec);
    if (!ec) fb::consolef("Unreadable profile settings kept as %s", keep.c_str());
  }
  return fb::plist::writeDictionaryFile(path, profileForSave(std::move(file.root), key, state));
}

}  // namespace profile
