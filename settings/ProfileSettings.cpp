#include "settings/ProfileSettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/foundation/Console.h"
#include "platform/foundation/FileRead.h"
#include "platform/foundation/FileWrite.h"
#include "platform/foundation/TextEncoding.h"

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

// Each unusable profile is told about once per process, however often it is loaded.
void tellOnce(const char* format, const std::string& path) {
  static std::set<std::string> told;
  if (told.insert(path).second) fb::consolef(format, path.c_str());
}

}  // namespace

ProfileFile loadProfileFile(const std::string& path) {
  ProfileFile file;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return file;
  fb::Result<std::string> bytes = fb::file::readFileText(path, fb::file::kSettingsReadLimit);
  std::optional<Dictionary> root;
  if (bytes) root = fb::plist::parseDictionary(*bytes);
  if (root) {
    file.state = ProfileFile::State::Loaded;
    file.root = std::move(*root);
  } else if (!bytes && bytes.status().code() == fb::StatusCode::NotFound) {
    return file;  // a dangling link: nothing to read, nothing to keep
  } else if (!bytes && (bytes.status().code() == fb::StatusCode::Failed ||
                        bytes.status().code() == fb::StatusCode::NoMemory)) {
    file.state = ProfileFile::State::Forbidden;
    tellOnce(
        "Profile settings cannot be read; defaults are used for this session and the file "
        "is left as it is: %s",
        path);
  } else {
    file.state = ProfileFile::State::Unreadable;
    tellOnce("Profile settings unreadable, defaults used: %s", path);
  }
  return file;
}

namespace {

// The mode of the replacement: the replaced file's, but never one that shuts its owner out.
mode_t replacementMode(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0666;
  return (st.st_mode & 0777) | S_IRUSR | S_IWUSR;
}

// A property list holds UTF-8 text only: text that is not (a save-folder text typed in another
// encoding, a product name of stray bytes) is stored with U+FFFD for its stray bytes, so that the
// file stays readable for every user of it.
void makeTextUtf8(Value& value, bool& changed) {
  const auto fix = [&](std::string& text) {
    if (fb::text::isValidUtf8(text)) return;
    text = fb::text::utf16ToUtf8(fb::text::utf8ToUtf16(text));
    changed = true;
  };
  if (auto* text = std::get_if<std::string>(&value.storage())) {
    fix(*text);
  } else if (auto* dict = std::get_if<Dictionary>(&value.storage())) {
    Dictionary fixed;
    for (auto& [key, item] : *dict) {
      makeTextUtf8(item, changed);
      std::string k = key;
      fix(k);
      fixed[k] = std::move(item);
    }
    *dict = std::move(fixed);
  } else if (auto* array = std::get_if<fb::plist::Array>(&value.storage())) {
    for (auto& item : *array) makeTextUtf8(item, changed);
  }
}

}  // namespace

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
  state.profileFolderName = fb::plist::stringFor(*entry, kSavePath).value_or("");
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
  entry[kSavePath] = Value(state.profileFolderName);
  entry[kFileFormat] = Value(state.profileFileformatSelect);
  entry[kLanguage] = Value(state.profileLanguage);
  entry[kShowInFinder] = Value(state.profileShowInFinder);
  entry[kSearchablePDF] = Value(state.profileSearchablePDF);
  existing[key] = Value(std::move(entry));
  return existing;
}

bool saveProfile(const std::string& path, const std::string& key, const ProfileState& state) {
  ProfileFile file = loadProfileFile(path);
  if (file.state == ProfileFile::State::Forbidden) return false;
  if (file.state == ProfileFile::State::Unreadable) {
    // The unreadable file is replaced below; keep its bytes so nothing saved is lost for good.
    std::error_code ec;
    std::string keep = path + ".unreadable";
    fs::copy_file(path, keep, fs::copy_options::overwrite_existing, ec);
    if (!ec) fb::consolef("Unreadable profile settings kept as %s", keep.c_str());
  }
  Value root(profileForSave(std::move(file.root), key, state));
  bool changed = false;
  makeTextUtf8(root, changed);
  if (changed) fb::consolef("Profile settings: text that is not UTF-8 was stored with U+FFFD");
  std::string xml = fb::plist::toXml(*root.dictionary());
  if (xml.empty()) return false;
  fb::file::WritePolicy policy;
  policy.keepReplacedMode = false;
  policy.newFileMode = replacementMode(path);
  // The same settings again, in a file the write would not change otherwise: left as it is.
  policy.leaveUnchanged = true;
  return fb::file::writeFileAtomically(path, xml, policy).ok();
}

}  // namespace profile
